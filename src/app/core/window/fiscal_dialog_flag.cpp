/*
 * Tracks whether an issuance dialog is open and on which route, clearing itself when that route is
 * removed.
 */
#include "app/core/window/fiscal_dialog_flag.h"

#include "app/core/navigation/route.h"

namespace vorda {

void FiscalDialogFlag::set(Route *issuanceRoute)
{
    // Drops the link to an earlier route before another one is watched.
    disconnect(m_removal);
    m_route = issuanceRoute;
    if (issuanceRoute) {
        m_removal = connect(issuanceRoute, &Route::removed, this, [this, issuanceRoute] {
            if (m_route == issuanceRoute)
                clear();
        });
    }
    // Naming another route while already set emits no signal.
    const bool was = m_set;
    m_set = true;
    if (!was)
        Q_EMIT changed();
}

void FiscalDialogFlag::clear()
{
    disconnect(m_removal);
    m_route = nullptr;
    if (!m_set)
        return;
    m_set = false;
    Q_EMIT changed();
}

FiscalDialogFlag &fiscalDialogOpen()
{
    static FiscalDialogFlag *flag = new FiscalDialogFlag;
    return *flag;
}

} // namespace vorda
