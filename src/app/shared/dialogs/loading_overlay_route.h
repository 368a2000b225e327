#pragma once

#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/utils/debug_log.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace vorda {

class DelayedLoadingOverlay;

// The modal route that blocks the screen while a request runs: it keeps the routes below
// visible, refuses every user's pop (back, Esc, a click), and shows the "Carregando..."
// card only after its delay, so quick requests cause no flicker. Whoever pushed it pops it
// with the navigator's ordinary pop; it disappears at once.
class LoadingOverlayRoute : public Route
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultDelay{350};

    explicit LoadingOverlayRoute(std::chrono::milliseconds delay = kDefaultDelay);

    std::chrono::milliseconds delay() const { return m_delay; }
    // The overlay drawn by the route; null before it is pushed.
    DelayedLoadingOverlay *overlay() const;

private:
    std::chrono::milliseconds m_delay;
};

// Pushes a loading overlay on the app's navigator and gives what it is later popped with.
// Whoever called it pops it. Without a navigator: the debug line and none.
template <typename T = std::any>
QCoro::Task<std::optional<T>> kShowLoadingDialog(
    std::chrono::milliseconds delay = LoadingOverlayRoute::kDefaultDelay)
{
    NavigatorState *nav = kGlobalKeyNavigator().currentState();
    if (!nav) {
        debugLog(QStringLiteral("kShowLoadingDialog"), QStringLiteral("cant find navigator"));
        co_return std::nullopt;
    }
    Q_EMIT globalNotifier().changed();
    co_return co_await KNavigator<T>(nav).push(std::make_unique<LoadingOverlayRoute>(delay));
}

} // namespace vorda
