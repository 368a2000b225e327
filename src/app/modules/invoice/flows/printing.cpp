#include "app/modules/invoice/invoice_actions.h"

namespace vorda {

// Placeholder until the flow is built: the sale screen already binds its keys and
// buttons to these entry points.

QCoro::Task<void> InvoiceController::onReport(QWidget *, std::optional<TableModel>, std::optional<Orcamento>)
{
    co_return;
}

QCoro::Task<void> InvoiceController::onDefaultReport(std::optional<TableModel>, std::optional<Orcamento>)
{
    co_return;
}

} // namespace vorda
