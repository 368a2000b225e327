/*
 * Takes an optional sale id and does nothing with it.
 */
#include "app/data/checkout/invoice_payments_lookup.h"

namespace vorda {

void InvoicePaymentsLookup::invalidate(std::optional<qint64>)
{
}

} // namespace vorda
