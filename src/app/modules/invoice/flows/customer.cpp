#include "app/modules/invoice/invoice_actions.h"

namespace vorda {

// Placeholder until the flow is built: the sale screen already binds its keys and
// buttons to these entry points.

QCoro::Task<void> InvoiceController::onSelectCustomer(TableModel)
{
    co_return;
}

} // namespace vorda
