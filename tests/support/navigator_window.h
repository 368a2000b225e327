#pragma once

#include "app/core/navigation/navigator_state.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace vorda::test {

// A window filled edge to edge by the app's navigator, as the shell builds it, with the
// program's own look installed (installRealLook): the navigator knows the given pages and
// is the one the global navigator key finds.
struct NavigatorWindow
{
    std::unique_ptr<QWidget> window;
    NavigatorState *navigator = nullptr;
};

// Builds the window, resizes and shows it; waiting for it and pushing the first page is
// the caller's.
NavigatorWindow openNavigatorWindow(RouteTable pages, QSize size = QSize(1200, 800));

// Makes the window the active one, waits for it and pushes its named page `first`; false
// when the window never became active (nothing is pushed then).
bool activateWindow(QWidget *window, NavigatorState *navigator, const QString &first = QStringLiteral("/home/"));
inline bool activateWindow(const NavigatorWindow &opened, const QString &first = QStringLiteral("/home/"))
{
    return activateWindow(opened.window.get(), opened.navigator, first);
}

} // namespace vorda::test
