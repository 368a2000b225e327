#include "app/modules/invoice/invoice_actions.h"

namespace vorda {

// Placeholder until the flow is built: the sale screen already binds its keys and
// buttons to these entry points.

QCoro::Task<void> onAddProduct(AddProductRequest)
{
    co_return;
}

QCoro::Task<void> onRemoveProduct(Produto)
{
    co_return;
}

} // namespace vorda
