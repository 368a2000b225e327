/*
 * Keeps one process-wide weak pointer to a navigator, so a navigator destroyed without detaching
 * reads back as null.
 */
#include "app/core/navigation/global_navigator_key.h"

#include "app/core/navigation/navigator_state.h"

namespace vorda {

NavigatorState *GlobalNavigatorKey::currentState() const
{
    return m_state;
}

QWidget *GlobalNavigatorKey::currentContext() const
{
    return m_state;
}

void GlobalNavigatorKey::attach(NavigatorState *navigator)
{
    m_state = navigator;
}

void GlobalNavigatorKey::detach(const NavigatorState *navigator)
{
    // The comparison keeps a late detach by an old navigator from clearing a newer one.
    if (m_state == navigator)
        m_state = nullptr;
}

GlobalNavigatorKey &kGlobalKeyNavigator()
{
    static GlobalNavigatorKey key;
    return key;
}

} // namespace vorda
