/*
 * Keeps a stack of routes, each shown in its own layer widget, and moves visibility, focus and
 * results along with it. Pushes go through insert; pops and removals pick a range of the stack and
 * hand it to finishRemoval. That method settles results, repairs visibility and focus, emits the
 * signals and resumes the waiters last, so code that wakes up finds a consistent stack and can
 * push or pop again. The destructor ends open routes by a shorter path of its own.
 */
#include "app/core/navigation/navigator_state.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route_completion.h"
#include "app/core/navigation/route_layer.h"
#include "app/core/utils/debug_log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <stdexcept>

namespace vorda {

namespace {
QWidget *firstFocusable(QWidget *container)
{
    QWidget *w = container->nextInFocusChain();
    // The chain runs through the whole window and comes back to the container.
    for (int guard = 0; w && w != container && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        if (!container->isAncestorOf(w))
            continue;
        // isVisibleTo looks only at hiding below the container, so a candidate is found even while
        // the window itself is not shown yet.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(container)
            && !w->focusProxy())
            return w;
    }
    return nullptr;
}

bool holds(const QWidget *container, const QWidget *widget)
{
    return container && widget && (container == widget || container->isAncestorOf(widget));
}
} // namespace

NavigatorState::NavigatorState(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    m_overlay = new OverlayLayer(this);
    KeyDispatcher::instance().registerNavigator(this);
    connect(qApp, &QApplication::focusChanged, this, &NavigatorState::onFocusChanged);
}

NavigatorState::~NavigatorState()
{
    // Focus changes during teardown must no longer pull the focus back to a route.
    m_destroying = true;
    kGlobalKeyNavigator().detach(this);
    KeyDispatcher::instance().unregisterNavigator(this);
    // Routes still open end without a result; their waiters resume from the event loop,
    // once this navigator is gone.
    auto routes = std::move(m_routes);
    m_routes.clear();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        Route *route = it->get();
        route->m_navigator = nullptr;
        route->m_completion->settle({});
        Q_EMIT route->removed();
        // The shared pointer keeps the completion alive for the timer; the route itself dies with
        // the local list when the destructor ends.
        auto completion = route->m_completion;
        QTimer::singleShot(0, qApp, [completion] { completion->resumeWaiters(); });
    }
}

std::unique_ptr<Route> NavigatorState::namedRoute(const QString &name) const
{
    const auto it = m_routeTable.constFind(name);
    if (it == m_routeTable.constEnd())
        throw std::invalid_argument("unknown route " + name.toStdString());
    return Route::page(name, *it);
}

QCoro::Task<std::any> NavigatorState::push(std::unique_ptr<Route> route)
{
    // insert runs while the argument is built, so the route is on the stack before the coroutine
    // starts.
    return nav_detail::awaitCompletion({insert(std::move(route))});
}

QCoro::Task<std::any> NavigatorState::pushNamed(const QString &name)
{
    return push(namedRoute(name));
}

QCoro::Task<std::any> NavigatorState::pushAndRemoveAll(std::unique_ptr<Route> route)
{
    Route *raw = route.get();
    // Pushing first means the stack is not empty in between, and if insert throws, the old routes
    // are still in place.
    auto completion = insert(std::move(route));
    removeBelow(raw);
    return nav_detail::awaitCompletion({completion});
}

std::shared_ptr<nav_detail::Completion> NavigatorState::insert(std::unique_ptr<Route> route)
{
    if (!route)
        throw std::invalid_argument("no route to push");
    if (route->m_navigator)
        throw std::logic_error("route is already on a navigator");
    Route *raw = route.get();

    if (Route *below = topRoute()) {
        QWidget *focus = QApplication::focusWidget();
        // The application's focus may be in another window or nowhere; the window's own remembered
        // focus widget then tells where the user was in the route below.
        if (!holds(below->m_layer, focus))
            focus = window()->focusWidget();
        below->m_savedFocus = holds(below->m_layer, focus) ? focus : nullptr;
    }

    auto *layer = new RouteLayer(raw, this);
    layer->setGeometry(rect());
    QWidget *content = nullptr;
    // The route joins the stack only after its content is built, so on a throw deleting the layer
    // leaves the stack as it was.
    try {
        content = raw->createContent();
    } catch (...) {
        delete layer;
        throw;
    }
    raw->m_layer = layer;
    raw->m_navigator = this;
    layer->setContent(content);
    connect(layer, &RouteLayer::barrierClicked, this, [this, raw] {
        if (raw->isCurrent() && raw->barrierDismissible())
            maybePop();
    });

    m_routes.push_back(std::move(route));
    layer->show();
    layer->raise();
    // The new layer was just raised above its siblings, so the overlay has to be raised again to
    // stay on top.
    m_overlay->raise();
    updateVisibility();
    focusRoute(raw);
    Q_EMIT routesChanged();
    return raw->m_completion;
}

void NavigatorState::pop(std::any result)
{
    if (!canPop())
        return;
    removeFrom(m_routes.size() - 1, std::move(result));
}

bool NavigatorState::maybePop(std::any result)
{
    Route *top = topRoute();
    // canPop is asked first: it proves that top is not null, and the guard of a lone route is not
    // consulted.
    if (!canPop() || !top->willPop())
        return false;
    pop(std::move(result));
    return true;
}

void NavigatorState::popRoute(Route *route, std::any result)
{
    const auto index = indexOf(route);
    if (index < 0)
        return;
    // Refusing index 0 keeps the stack from running empty; the routes above the first one stay as
    // well.
    if (index == 0) {
        debugLog(QStringLiteral("KNavigator"), QStringLiteral("the first route stays"));
        return;
    }
    removeFrom(std::size_t(index), std::move(result));
}

void NavigatorState::remove(Route *route)
{
    popRoute(route, {});
}

Route *NavigatorState::topRoute() const
{
    return m_routes.empty() ? nullptr : m_routes.back().get();
}

std::vector<Route *> NavigatorState::routes() const
{
    std::vector<Route *> result;
    result.reserve(m_routes.size());
    for (const auto &route : m_routes)
        result.push_back(route.get());
    return result;
}

bool NavigatorState::contains(const Route *route) const
{
    return indexOf(route) >= 0;
}

std::ptrdiff_t NavigatorState::indexOf(const Route *route) const
{
    // Only addresses are compared and the route is not looked into. Null gives -1, because insert
    // admits no null route.
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i].get() == route)
            return std::ptrdiff_t(i);
    }
    return -1;
}

QWidget *NavigatorState::overlayLayer() const
{
    return m_overlay;
}

void NavigatorState::removeFrom(std::size_t index, std::any result)
{
    if (index >= m_routes.size())
        return;
    std::vector<std::unique_ptr<Route>> gone;
    // With A, B, C, D on the stack and index 1, B, C and D move to gone and A stays; B is at the
    // front and gets the result.
    for (std::size_t i = index; i < m_routes.size(); ++i)
        gone.push_back(std::move(m_routes[i]));
    m_routes.erase(m_routes.begin() + std::ptrdiff_t(index), m_routes.end());
    Route *resultRoute = gone.front().get();
    finishRemoval(std::move(gone), std::move(result), resultRoute);
}

void NavigatorState::removeBelow(Route *route)
{
    // Covers both a route that is not on the stack (-1) and one with nothing beneath it (0).
    const auto index = indexOf(route);
    if (index <= 0)
        return;
    std::vector<std::unique_ptr<Route>> gone;
    for (std::ptrdiff_t i = 0; i < index; ++i)
        gone.push_back(std::move(m_routes[std::size_t(i)]));
    m_routes.erase(m_routes.begin(), m_routes.begin() + index);
    // The null result route makes each of the removed routes complete without a value.
    finishRemoval(std::move(gone), {}, nullptr);
}

void NavigatorState::finishRemoval(std::vector<std::unique_ptr<Route>> gone, std::any result,
                                   Route *resultRoute)
{
    // Settle and take down, top first; the stack is already without them.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        Route *route = it->get();
        // At most one route equals resultRoute, so the result is moved from only once.
        route->m_completion->settle(route == resultRoute ? std::move(result) : std::any{});
        route->m_navigator = nullptr;
        if (RouteLayer *layer = route->m_layer) {
            layer->hide();
            // Later: the route may be closing from inside one of its own widgets.
            layer->deleteLater();
        }
    }
    // Routes that were covered may be on show again; their layers are made visible before the
    // focus is handed over.
    updateVisibility();
    Route *top = topRoute();
    if (top) {
        focusRoute(top);
        Q_EMIT top->resumed();
    }
    Q_EMIT routesChanged();
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        Q_EMIT (*it)->removed();
    // From here on only the local list is used and no member of the navigator, so a waiter may
    // change the stack as it resumes.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        (*it)->m_completion->resumeWaiters();
    // Deleted later, because this call may come from an action in the route's own KeyMap that is
    // still running.
    for (auto &route : gone)
        route.release()->deleteLater();
}

void NavigatorState::updateVisibility()
{
    // Walks from the top down. With page A, page B and modal C, C and B are visible, B sets
    // covered, and A is hidden.
    bool covered = false;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        Route *route = it->get();
        if (route->m_layer)
            route->m_layer->setVisible(!covered);
        if (route->kind() == Route::Kind::Page)
            covered = true;
    }
}

void NavigatorState::focusTopRoute()
{
    if (Route *top = topRoute())
        focusRoute(top);
}

void NavigatorState::focusRoute(Route *route)
{
    RouteLayer *layer = route->m_layer;
    if (!layer)
        return;
    QWidget *target = nullptr;
    // Each candidate is checked anew, since a widget may have been disabled or hidden after it was
    // recorded.
    auto usable = [&](QWidget *w) {
        return w && holds(layer, w) && w->isEnabled() && w->isVisibleTo(layer);
    };
    if (usable(route->m_savedFocus))
        target = route->m_savedFocus;
    else if (usable(route->m_initialFocus))
        target = route->m_initialFocus;
    else
        target = firstFocusable(layer);
    // A route with nothing to focus takes the focus on its layer, so that it does not remain in
    // the route below.
    if (!target)
        target = layer;
    target->setFocus(Qt::OtherFocusReason);
}

void NavigatorState::onFocusChanged(QWidget *, QWidget *now)
{
    if (m_destroying || !now || now->window() != window())
        return;
    // Widgets of the same window outside the navigator may keep the focus.
    if (!holds(this, now))
        return;
    Route *top = topRoute();
    // The setFocus in focusRoute brings control back here through focusChanged; the focus is then
    // inside the top layer, so this return ends the cycle.
    if (!top || holds(top->m_layer, now))
        return;
    // The focus may not wander into a lower route or the overlay layer.
    focusRoute(top);
}

bool NavigatorState::dispatchKeyToTop(QKeyEvent *event, bool focusWantsKey)
{
    Route *top = topRoute();
    if (!top)
        return false;
    // The action may have closed the route, so top is not used again once the key was taken.
    if (top->keys().dispatch(event, focusWantsKey))
        return true;
    if (event->key() == Qt::Key_Escape
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && top->kind() == Route::Kind::Modal && top->barrierDismissible()) {
        // Esc counts as consumed even when the pop guard refuses, so the focused widget does not
        // receive it.
        maybePop();
        return true;
    }
    return false;
}

void NavigatorState::resizeEvent(QResizeEvent *)
{
    // Hidden layers are resized too, so they already fit when they are uncovered.
    for (const auto &route : m_routes) {
        if (route->m_layer)
            route->m_layer->setGeometry(rect());
    }
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

} // namespace vorda
