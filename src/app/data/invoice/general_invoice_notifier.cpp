#include "app/data/invoice/general_invoice_notifier.h"

#include "app/data/session/session_reset_order.h"

namespace vorda {

void GeneralInvoiceNotifier::updateTable(std::optional<TableModel> table)
{
    m_table = std::move(table);
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::updateCachedCustomer(std::optional<Pessoa> person)
{
    m_cachedCustomer = std::move(person);
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::updateCachedNoRegistredCustomer(std::optional<bool> flag)
{
    m_cachedNoRegistredCustomer = flag;
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::updateCachedObs(std::optional<QString> text)
{
    m_cachedObs = std::move(text);
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::clearState()
{
    m_table.reset();
    m_cachedCustomer.reset();
    m_cachedNoRegistredCustomer.reset();
    m_cachedObs.reset();
    Q_EMIT changed();
}

GeneralInvoiceNotifier &generalInvoiceNotifier()
{
    // Never destroyed: screens may still listen while the process ends.
    static auto *instance = [] {
        auto *created = new GeneralInvoiceNotifier;
        registerSessionReset(SessionResetOrder::generalInvoice, [created] { created->clearState(); });
        return created;
    }();
    return *instance;
}

} // namespace vorda
