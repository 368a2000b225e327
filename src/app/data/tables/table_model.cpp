/*
 * Settles a place's order type and builds changed copies of the immutable model; isCounter goes
 * through orderType, so the sale's own type outranks the model's there too.
 */
#include "app/data/tables/table_model.h"

#include "app/core/values/order_types.h"

namespace vorda {

int TableModel::orderType() const
{
    if (m_invoice && m_invoice->tipoPedido)
        return int(*m_invoice->tipoPedido);
    return m_invoiceType.value_or(kOrderTypeTable);
}

bool TableModel::isCounter() const
{
    return orderType() == kOrderTypeFastCash;
}

TableModel::TableModel(std::optional<Orcamento> invoice, TableStatus status, int number,
                       std::optional<int> invoiceType, std::optional<double> total)
    : m_invoice(std::move(invoice))
    , m_status(status)
    , m_number(number)
    , m_invoiceType(invoiceType)
    , m_total(total)
{
}

TableModel TableModel::copyWith(std::optional<Orcamento> invoice, const Changes &changes) const
{
    // An absent change means "keep", so a copy can replace a total but never clear it: with
    // m_total at 10.0 and no changes.total, the copy still has 10.0.
    return TableModel(invoice ? std::move(invoice) : m_invoice, changes.status.value_or(m_status), m_number,
                      changes.invoiceType ? changes.invoiceType : m_invoiceType,
                      changes.total ? changes.total : m_total);
}

TableModel TableModel::copyWith(std::optional<Orcamento> invoice) const
{
    return copyWith(std::move(invoice), Changes{});
}

} // namespace vorda
