#pragma once

#include "app/core/navigation/navigator_state.h"

#include <QWidget>

namespace vorda {

// The application shell: hosts the navigator with the station's named routes, opens the
// first one ("/login/" when setup is complete, else "/initial/"), applies the theme and
// the pt-BR locale, attaches kGlobalKeyNavigator, and ties the delivery service to the
// application's lifecycle (attached while the shell lives, refreshed on each return to
// the foreground).
class AppWidget : public QWidget {
    Q_OBJECT
public:
    AppWidget(bool configured, RouteTable routes, QWidget *parent = nullptr);
    ~AppWidget() override;

    bool configured() const { return m_configured; }
    NavigatorState *navigator() const { return m_navigator; }

    // The application's lifecycle: a return to the foreground refreshes the delivery
    // service (not awaited); other states do nothing.
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    void applyTheme();

    bool m_configured;
    NavigatorState *m_navigator;
    Qt::ApplicationState m_lastState;
};

} // namespace vorda
