#pragma once

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/kpages.h"
#include "app/core/navigation/navigator_state.h"

#include <QCoroTask>
#include <QPointer>

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace vorda {

// Thrown by KNavigator when the shell has not built its navigator yet.
class NavigatorMissing : public std::runtime_error {
public:
    NavigatorMissing() : std::runtime_error("Navigator needs state!") {}
};

// Thrown when a route was popped with a value of another type than its awaiter expects.
class RouteResultTypeMismatch : public std::logic_error {
public:
    RouteResultTypeMismatch() : std::logic_error("route popped with a result of another type") {}
};

// How the program moves between routes, with results of type T (std::any when the
// caller does not care). Binds to the app's navigator (kGlobalKeyNavigator) when made.
//
//   // a dialog that answers bool:
//   auto route = Route::dialog([] { return new MyDialog; }, false);
//   route->keys().bind(Qt::Key_Escape, [] { KNavigator<bool>().pop(false); });
//   std::optional<bool> answer = co_await KNavigator<bool>().push(std::move(route));
//
//   // from inside the dialog:
//   KNavigator<bool>().pop(true);
//
//   KNavigator<>().removeAllAndPush(Kpages::login);   // changes the main place
//
// An awaited push gives std::nullopt when the route was removed, or popped without a
// value. Hold a QPointer to any widget you use after the co_await.
template <typename T = std::any>
class KNavigator {
public:
    // Throws NavigatorMissing ("Navigator needs state!") before the shell exists.
    KNavigator()
        : m_nav(kGlobalKeyNavigator().currentState())
    {
        if (!m_nav)
            throw NavigatorMissing();
    }
    explicit KNavigator(NavigatorState *navigator)
        : m_nav(navigator)
    {
        if (!m_nav)
            throw NavigatorMissing();
    }

    NavigatorState *state() const { return m_nav; }

    // Closes the top route with the optional result, when the navigator can pop (more than
    // one route); otherwise does nothing.
    void pop(std::optional<T> result = std::nullopt)
    {
        if (m_nav)
            m_nav->pop(toAny(std::move(result)));
    }

    // Pushes the route; the task gives its result once it leaves the stack.
    QCoro::Task<std::optional<T>> push(std::unique_ptr<Route> route)
    {
        return typed(checked()->push(std::move(route)));
    }

    // Opens the page's route and removes every other route beneath it; gives the new
    // route's result when it is popped.
    QCoro::Task<std::optional<T>> removeAllAndPush(Kpages page)
    {
        NavigatorState *nav = checked();
        return typed(nav->pushAndRemoveAll(nav->namedRoute(Router::route(page))));
    }

    // Removes the route and every route above it, without results.
    void remove(Route *route)
    {
        if (m_nav)
            m_nav->remove(route);
    }

private:
    NavigatorState *checked() const
    {
        if (!m_nav)
            throw NavigatorMissing();
        return m_nav;
    }

    static std::any toAny(std::optional<T> value)
    {
        if constexpr (std::is_same_v<T, std::any>)
            return value ? std::move(*value) : std::any{};
        else
            return value ? std::any(std::move(*value)) : std::any{};
    }

    // A free coroutine over values: a KNavigator is often a temporary and must not be
    // touched after the wait.
    static QCoro::Task<std::optional<T>> typed(QCoro::Task<std::any> task)
    {
        std::any result = co_await std::move(task);
        if (!result.has_value())
            co_return std::nullopt;
        if constexpr (std::is_same_v<T, std::any>) {
            co_return std::optional<T>(std::move(result));
        } else {
            if (auto *value = std::any_cast<T>(&result))
                co_return std::optional<T>(std::move(*value));
            throw RouteResultTypeMismatch();
        }
    }

    QPointer<NavigatorState> m_nav;
};

} // namespace vorda
