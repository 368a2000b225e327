/*
 * Keeps its own copy of a sale in an empty widget.
 */
#include "app/modules/checkout/paid_section.h"

namespace vorda {

PaidSection::PaidSection(Orcamento sale, QWidget *parent)
    : QWidget(parent)
    , m_sale(std::move(sale))
{
    setObjectName(QStringLiteral("PaidSection"));
}

} // namespace vorda
