/*
 * Routes each request for a theme mode through the registered transition, or straight to
 * TavroTheme when there is none. The owner, the transition and the busy flag live in one
 * process-wide state, so all callers share the same guard.
 */
#include "app/shared/theme_switch/theme_provider.h"

#include "design/theme/tavro_theme.h"

namespace vorda {

namespace {

struct ProviderState {
    const void *owner = nullptr;
    ThemeProvider::Transition transition;
    bool busy = false;
};

ProviderState &state()
{
    static ProviderState s;
    return s;
}

} // namespace

bool ThemeProvider::isDarkMode()
{
    return TavroTheme::instance().isDark();
}

QCoro::Task<void> ThemeProvider::toggleTheme(std::optional<QPointF> origin)
{
    co_await setThemeMode(!isDarkMode(), origin);
}

QCoro::Task<void> ThemeProvider::setThemeMode(bool dark, std::optional<QPointF> origin)
{
    ProviderState &s = state();
    if (s.busy)
        co_return;
    if (dark == isDarkMode())
        co_return;
    if (!s.transition) {
        TavroTheme::instance().setDarkMode(dark);
        co_return;
    }
    // Set before the first suspension, so that a second request arriving meanwhile finds it. The
    // catch below swallows exceptions, so the flag is cleared on failure too.
    s.busy = true;
    // A copy: the host may unregister while its transition runs.
    const Transition transition = s.transition;
    try {
        co_await transition(dark, origin);
    } catch (...) {
        // A failed reveal only costs the animation.
    }
    s.busy = false;
    // Covers a transition that failed or ended before applying the mode.
    if (isDarkMode() != dark)
        TavroTheme::instance().setDarkMode(dark);
}

void ThemeProvider::registerHost(const void *owner, Transition transition)
{
    state().owner = owner;
    state().transition = std::move(transition);
}

void ThemeProvider::unregisterHost(const void *owner)
{
    // If host B registered after host A, A's later destruction must leave B's entry alone.
    if (state().owner != owner)
        return;
    state().owner = nullptr;
    state().transition = nullptr;
}

bool ThemeProvider::hasHost()
{
    return static_cast<bool>(state().transition);
}

bool ThemeProvider::isBusy()
{
    return state().busy;
}

} // namespace vorda
