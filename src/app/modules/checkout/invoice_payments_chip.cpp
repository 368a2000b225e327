/*
 * Keeps its own copy of a sale in a named widget without content.
 */
#include "app/modules/checkout/invoice_payments_chip.h"

namespace vorda {

InvoicePaymentsChip::InvoicePaymentsChip(Orcamento sale, QWidget *parent)
    : QWidget(parent)
    , m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("InvoicePaymentsChip"));
}

} // namespace vorda
