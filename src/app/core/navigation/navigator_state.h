#pragma once

#include "app/core/navigation/route.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace vorda {

class OverlayLayer;

// Route name to page builder; main registers the station's pages here (core never
// includes the modules).
using RouteTable = QHash<QString, std::function<QWidget *()>>;

// The navigator: the route stack of the main window, a widget that fills the window and
// draws each route as a layer, the top route last.
//
// - Pages (the named routes) are opaque: the routes below the topmost page are hidden.
// - Modal routes keep the routes below visible behind their barrier; the barrier takes
//   the mouse, and a click on it pops the route when it is dismissible and on top.
// - Only the top route receives keys (KeyDispatcher): first its KeyMap, then the focused
//   widget inside it. Widgets of lower routes and of the overlay layer never get keys.
// - Focus: a pushed route takes the focus (Route::setInitialFocus, else its first
//   focusable widget); when it leaves, the route below gets back the widget that had the
//   focus when the route was pushed. The focus cannot wander out of the top route.
// - Results: a route is completed once, by pop with a value or by removal without one;
//   a task awaiting push then resumes with that value (an empty std::any for none).
//
// Code outside a screen reaches the app's navigator through kGlobalKeyNavigator() and
// uses it through KNavigator<T>, which adds typed results.
class NavigatorState : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorState(QWidget *parent = nullptr);
    ~NavigatorState() override;

    void setRouteTable(RouteTable table) { m_routeTable = std::move(table); }
    const RouteTable &routeTable() const { return m_routeTable; }
    // A page route of the table; throws std::invalid_argument for an unknown name.
    std::unique_ptr<Route> namedRoute(const QString &name) const;

    // Pushes the route on top at once (its content is built now) and gives a task that
    // finishes with the route's result when it leaves the stack. Leaving the task
    // unawaited is fine.
    QCoro::Task<std::any> push(std::unique_ptr<Route> route);
    QCoro::Task<std::any> pushNamed(const QString &name);
    // Pushes the route and removes every other route (each completes without a result).
    QCoro::Task<std::any> pushAndRemoveAll(std::unique_ptr<Route> route);

    // More than one route: popping leaves one.
    bool canPop() const { return m_routes.size() > 1; }
    // Closes the top route with the result. Does nothing when it cannot pop. Pop guards
    // are not asked: the code that pushed a route closes it this way.
    void pop(std::any result = {});
    // A user's pop (Esc, barrier, close control): pops the top route when it can and its
    // guard allows; answers whether it did.
    bool maybePop(std::any result = {});
    // Closes the route (if it is still on the stack) with the result, wherever it is.
    // Routes above it are removed without a result. Pop guards are not asked.
    void popRoute(Route *route, std::any result = {});
    // Removes the route and every route above it, each completing without a result.
    // Pop guards are not asked. Does nothing when the route is not on this navigator.
    void remove(Route *route);

    Route *topRoute() const;
    std::vector<Route *> routes() const;
    bool contains(const Route *route) const;

    // The layer above all routes for overlays that are not routes (a drop-down's open
    // list, an anchored panel, notices). It passes the mouse through where it has no
    // child and never takes keys: the top route keeps them.
    QWidget *overlayLayer() const;

    // Gives the focus to the top route (the widget it last had, else its first).
    void focusTopRoute();

    // For the key dispatcher: a key press for the top route. Runs its KeyMap, then closes
    // a dismissible modal route on Esc (honouring its pop guard); true when consumed.
    bool dispatchKeyToTop(QKeyEvent *event, bool focusWantsKey);

Q_SIGNALS:
    // The stack changed (push, pop, removal).
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::shared_ptr<nav_detail::Completion> insert(std::unique_ptr<Route> route);
    // Takes the routes from index on off the stack; the route at index completes with the
    // result, the others without; waiters resume after the stack is consistent.
    void removeFrom(std::size_t index, std::any result);
    void removeBelow(Route *route);
    void finishRemoval(std::vector<std::unique_ptr<Route>> gone, std::any result,
                       Route *resultRoute);
    void focusRoute(Route *route);
    void updateVisibility();
    void onFocusChanged(QWidget *old, QWidget *now);
    std::ptrdiff_t indexOf(const Route *route) const;

    RouteTable m_routeTable;
    std::vector<std::unique_ptr<Route>> m_routes;
    QPointer<OverlayLayer> m_overlay;
    bool m_destroying = false;
};

} // namespace vorda
