/*
 * Gives tests a shown window with the app's navigator in it. openNavigatorWindow() builds it and
 * attaches the navigator to the global key; activateWindow() then waits for it to be active and
 * pushes the first page.
 */
#include "support/navigator_window.h"

#include "app/core/navigation/global_navigator_key.h"
#include "support/real_look.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace vorda::test {

NavigatorWindow openNavigatorWindow(RouteTable pages, QSize size)
{
    // What an operator sees: the program's own look, as start-up installs it.
    if (!installRealLook())
        qFatal("the station's fonts could not be loaded");
    NavigatorWindow opened;
    opened.window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(opened.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the window as its Qt parent, so the plain pointer is good only while the window
    // lives.
    opened.navigator = new NavigatorState(opened.window.get());
    layout->addWidget(opened.navigator);
    opened.navigator->setRouteTable(std::move(pages));
    kGlobalKeyNavigator().attach(opened.navigator);
    opened.window->resize(size);
    opened.window->show();
    return opened;
}

bool activateWindow(QWidget *window, NavigatorState *navigator, const QString &first)
{
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // The push is not awaited, so true says only that the window became active and the push was
    // made.
    [[maybe_unused]] auto pushed = navigator->pushNamed(first);
    return true;
}

} // namespace vorda::test
