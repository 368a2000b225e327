/*
 * Narrows a place's sent items to those not cancelled, removing the others in place and keeping
 * the repository's order.
 */
#include "app/data/invoice/sale_items.h"

namespace vorda {

QCoro::Task<std::vector<InvoiceItemRecord>> activeSentItems(TableModel table)
{
    std::vector<InvoiceItemRecord> items = co_await InvoiceRepository::getInvoiceItens(std::move(table));
    std::erase_if(items, [](const InvoiceItemRecord &record) { return record.item.cancelado.value_or(false); });
    co_return items;
}

} // namespace vorda
