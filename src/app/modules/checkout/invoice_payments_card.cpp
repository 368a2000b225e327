/*
 * Keeps its own copy of a sale in a named widget whose height is fixed to its hint.
 */
#include "app/modules/checkout/invoice_payments_card.h"

namespace vorda {

InvoicePaymentsCard::InvoicePaymentsCard(Orcamento sale, QWidget *parent)
    : QWidget(parent)
    , m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("invoicePaymentsCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace vorda
