#include "app/modules/checkout/table_partial_checkout.h"

namespace vorda {

QCoro::Task<void> showTablePartialCheckout(QWidget *, TableModel)
{
    // Placeholder until paying part of a table is built: the side panel already offers it.
    co_return;
}

} // namespace vorda
