#pragma once

#include <QPointer>
#include <QWidget>

namespace vorda {

class NavigatorState;

// The global key of the application's navigator: how code outside the screens (the
// window's close questions, KNavigator, the failure display, the loading wrapper, the
// shared dialogs) finds the navigator. The application shell attaches its navigator.
class GlobalNavigatorKey {
public:
    // The attached navigator, or null before the shell is built and after it is gone.
    NavigatorState *currentState() const;
    // The navigator's widget while it exists; null means there is no screen to show on.
    QWidget *currentContext() const;

    void attach(NavigatorState *navigator);
    // Detaches the navigator if it is the attached one.
    void detach(const NavigatorState *navigator);

private:
    QPointer<NavigatorState> m_state;
};

GlobalNavigatorKey &kGlobalKeyNavigator();

} // namespace vorda
