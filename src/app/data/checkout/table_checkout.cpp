/*
 * Defines the JSON conversion of the split-bill records from their field lists and reads a part's
 * state from its text; without a situacao a part is neither billed nor cancelled.
 */
#include "app/data/checkout/table_checkout.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(TableCheckoutItem, VORDA_TABLE_CHECKOUT_ITEM_FIELDS)
VORDA_DEFINE_RECORD_JSON(TableCheckout, VORDA_TABLE_CHECKOUT_FIELDS)

bool TableCheckout::billed() const
{
    return situacao && situacao->toLower() == QLatin1String("faturado");
}

bool TableCheckout::cancelled() const
{
    return situacao && situacao->toLower() == QLatin1String("cancelado");
}

} // namespace vorda
