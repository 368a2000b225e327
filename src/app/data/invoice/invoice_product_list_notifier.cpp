/*
 * Keeps the choice between the pending and the sent item list and signals changed() on every set,
 * even to the same value. Signing out returns it to the sent list through the reset registered on
 * first use.
 */
#include "app/data/invoice/invoice_product_list_notifier.h"

#include "app/data/session/session_reset_order.h"

namespace vorda {

void InvoiceProductListNotifier::changeProductListTab(bool pending)
{
    m_isPendingTab = pending;
    Q_EMIT changed();
}

void InvoiceProductListNotifier::clearState()
{
    m_isPendingTab = false;
    Q_EMIT changed();
}

InvoiceProductListNotifier &invoiceProductNotifier()
{
    // Never destroyed: screens may still listen while the process ends.
    static auto *instance = [] {
        auto *created = new InvoiceProductListNotifier;
        registerSessionReset(SessionResetOrder::invoiceProducts, [created] { created->clearState(); });
        return created;
    }();
    return *instance;
}

} // namespace vorda
