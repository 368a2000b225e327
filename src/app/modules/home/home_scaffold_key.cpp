/*
 * Keeps the home frame and its drawer builder in one process-wide object and opens the drawer as a
 * modal route on the global navigator. A frame must be attached before the drawer can open. A
 * guarded pointer to the pushed route then tells whether the drawer is open and which route to
 * remove on closing.
 */
#include "app/modules/home/home_scaffold_key.h"

#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"

namespace vorda {

namespace {

// The drawer gives no result; the route's task is only awaited so it is not dropped.
QCoro::Task<void> awaitClosed(QCoro::Task<std::optional<std::any>> route)
{
    co_await std::move(route);
}

} // namespace

HomeScaffoldKey &homeScaffoldKey()
{
    static HomeScaffoldKey key;
    return key;
}

void HomeScaffoldKey::attach(QWidget *frame, DrawerBuilder endDrawer)
{
    m_frame = frame;
    m_endDrawer = std::move(endDrawer);
}

void HomeScaffoldKey::detach(QWidget *frame)
{
    // A late detach from an older frame must not clear the builder a newer frame has attached.
    if (m_frame != frame)
        return;
    m_frame.clear();
    m_endDrawer = {};
}

bool HomeScaffoldKey::isEndDrawerOpen() const
{
    return m_drawer && m_drawer->isActive();
}

void HomeScaffoldKey::openEndDrawer()
{
    if (!m_frame || !m_endDrawer || isEndDrawerOpen())
        return;
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    if (!navigator)
        return;
    auto route = std::make_unique<Route>(Route::Kind::Modal, m_endDrawer, QStringLiteral("endDrawer"));
    route->setBarrierColor(QColor::fromRgba(0x8A000000));
    route->setBarrierDismissible(true);
    route->setPlacement(Route::Placement::Custom);
    // Against the right edge, the window's width up to 1020.
    route->setPositioner([](const QRect &area, const QSize &) {
        const int width = std::min(area.width(), 1020);
        // QRect::right() is left plus width minus 1, hence the + 1: an area 1920 wide from 0 gives
        // x = 1919 - 1020 + 1 = 900.
        return QRect(area.right() - width + 1, area.top(), width, area.height());
    });
    // Taken before the move below empties the unique pointer.
    m_drawer = route.get();
    launchTask(awaitClosed(KNavigator<>(navigator).push(std::move(route))), QStringLiteral("homeScaffold"));
}

void HomeScaffoldKey::closeEndDrawer()
{
    if (isEndDrawerOpen())
        KNavigator<>(m_drawer->navigator()).remove(m_drawer);
}

} // namespace vorda
