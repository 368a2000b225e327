#include "app/modules/invoice/invoice_actions.h"

namespace vorda {

// Placeholder until the flow is built: the sale screen already binds its keys and
// buttons to these entry points.

QCoro::Task<void> InvoiceController::finishConfirmation(TableModel, bool)
{
    co_return;
}

QCoro::Task<void> InvoiceController::cancelInvoiceFlow(QWidget *, TableModel)
{
    co_return;
}

QCoro::Task<void> InvoiceController::onReopen(TableModel)
{
    co_return;
}

QCoro::Task<void> InvoiceController::onExit(QWidget *)
{
    co_return;
}

} // namespace vorda
