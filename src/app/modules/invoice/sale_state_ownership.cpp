/*
 * Hands the app-wide sale state to the instance built last: each construction stores a new, higher
 * number as the current owner, and release() resets the shared state only while its own number is
 * still the current one.
 */
#include "app/modules/invoice/sale_state_ownership.h"

#include "app/core/values/text_controller.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_list_notifier.h"
#include "app/modules/invoice/invoice_actions.h"

namespace vorda {

namespace {

quint64 &currentOwner()
{
    static quint64 owner = 0;
    return owner;
}

quint64 claim()
{
    static quint64 last = 0;
    currentOwner() = ++last;
    return currentOwner();
}

} // namespace

SaleStateOwnership::SaleStateOwnership()
    : m_token(claim())
{
}

bool SaleStateOwnership::isOwner() const
{
    return currentOwner() == m_token;
}

bool SaleStateOwnership::release()
{
    if (!isOwner())
        return false;
    InvoiceController::searchController().clear();
    InvoiceController::setStoredValue(1.0);
    localProducts().clearProductList();
    invoiceProductNotifier().clearState();
    productNotifier().clearState();
    generalInvoiceNotifier().clearState();
    // Ownership is kept after the reset, so a second call resets again and also gives true.
    return true;
}

} // namespace vorda
