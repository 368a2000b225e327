#pragma once

#include <QCoroTask>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

namespace vorda {

class WindowManager;

// Full screen of the main window and its shortcut Ctrl+F11. The choice is kept in
// Keys.telaCheia: written by every successful toggle, applied (not rewritten) when the
// window is ready. A change under way makes further requests drop instead of
// interleaving.
class FullscreenService : public QObject {
    Q_OBJECT
public:
    static FullscreenService &instance();

    // The window it acts on (start-up sets it before the window is ready).
    void setWindowManager(WindowManager *manager);
    WindowManager *windowManager() const { return m_manager; }

    // Whether the window is in full screen as far as the service knows.
    bool isFullScreen() const { return m_isFullScreen; }
    // A change of full screen is under way.
    bool isBusy() const { return m_busy; }

    // Reads the window's real state and applies the saved setting (without saving it).
    // Failures are written as a debug line.
    QCoro::Task<void> initialize();
    // Switches full screen and saves the new state.
    QCoro::Task<void> toggle();

    // The app-wide key handler: starts toggle() (not awaited) and answers true for the
    // shortcut; false for every other event.
    bool handleKeyEvent(QKeyEvent *event);
    // A key press (not a repeat, not a release) of F11 while a Ctrl key is held.
    static bool isShortcut(const QKeyEvent *event);

Q_SIGNALS:
    // isFullScreen changed or was read anew.
    void changed();

private:
    FullscreenService() = default;
    QCoro::Task<void> apply(bool value, bool save);

    QPointer<WindowManager> m_manager;
    bool m_isFullScreen = false;
    bool m_busy = false;
};

} // namespace vorda
