/*
 * Passes the sale screen's two print actions on to InvoicePrinting. The raw widget pointer is
 * wrapped in a QPointer on the way, so its destruction can be noticed during the waits.
 */
#include "app/modules/invoice/flows/invoice_printing.h"
#include "app/modules/invoice/invoice_actions.h"

namespace vorda {

QCoro::Task<void> InvoiceController::onReport(QWidget *context, std::optional<TableModel> table,
                                              std::optional<Orcamento> sale)
{
    co_await InvoicePrinting::onReport(QPointer<QWidget>(context), std::move(table), std::move(sale));
}

QCoro::Task<void> InvoiceController::onDefaultReport(std::optional<TableModel> table, std::optional<Orcamento> sale)
{
    co_await InvoicePrinting::onDefaultReport(std::move(table), std::move(sale));
}

} // namespace vorda
