#include "app/data/invoice/invoice_product_list_notifier.h"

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
    static auto *instance = new InvoiceProductListNotifier;
    return *instance;
}

} // namespace vorda
