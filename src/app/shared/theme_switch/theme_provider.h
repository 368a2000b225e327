#pragma once

#include <QCoroTask>
#include <QPointF>

#include <functional>
#include <optional>

namespace vorda {

// The app-wide theme mode and the animated switch between light and dark. The mode itself
// is TavroTheme's (start-up restores it, the shell and the controls follow its changed());
// a switch asked for here goes through the registered ThemeSwitchHost, which reveals the
// new look from the pressed button.
class ThemeProvider {
public:
    // Performs one switch and completes once the mode is applied (the reveal may run on).
    using Transition = std::function<QCoro::Task<void>(bool dark, std::optional<QPointF> globalOrigin)>;

    static bool isDarkMode();

    // Asks for the other mode, revealed from the origin (global coordinates) when given.
    static QCoro::Task<void> toggleTheme(std::optional<QPointF> origin = std::nullopt);
    // A request while a snapshot is being taken is dropped, not queued; asking for the mode
    // in force does nothing; without a host the mode changes at once.
    static QCoro::Task<void> setThemeMode(bool dark, std::optional<QPointF> origin = std::nullopt);

    // The live host's entry point; `owner` tells hosts apart so that only the registered
    // one unregisters.
    static void registerHost(const void *owner, Transition transition);
    static void unregisterHost(const void *owner);
    static bool hasHost();
    static bool isBusy();
};

} // namespace vorda
