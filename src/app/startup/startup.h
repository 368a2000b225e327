#pragma once

#include "app/core/navigation/navigator_state.h"
#include "app/core/platform/single_instance.h"
#include "app/core/window/window_manager.h"
#include "app/shared/shell/app_widget.h"
#include "app/shared/startup/second_instance_message_app.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

namespace vorda {

// Waits of the window's ready step.
struct ReadyStepTimings {
    std::chrono::milliseconds showDelay{100};
    // A window that does not stay maximised is asked again, at most this many times.
    std::chrono::milliseconds maximizeRenewPeriod{200};
    int maximizeRenewals = 5;
};

// The steps run once the window is ready: show, wait, maximise, intercept the close
// action with a MyWindowListener, title, focus, renew the maximise request while the
// window does not report itself maximised, then apply the saved full screen.
QCoro::Task<void> runWindowReadyStep(WindowManager *manager, ReadyStepTimings timings = {});

struct StartupOptions {
    // The page builders of the named routes (main registers the station's pages).
    RouteTable routes;
    // Empty: the user's application-data folder.
    QString appDataFolder;
    // Where the single-instance guard keeps its lock and socket. Empty: the user's
    // runtime folder.
    QString instanceFolder;
    ReadyStepTimings timings;
    // Ends the process with the code; empty: the event loop ends with it (main returns it).
    std::function<void(int)> exit;
    // Makes the window manager over the main window; empty: the real one.
    std::function<WindowManager *(QWidget *window, QObject *parent)> windowManagerFactory;
};

// Fills what the lower layers declare and the upper ones provide: the access layer's
// failure presenter (with the asynchronous builder's "Detalhes"), the supervisor prompt,
// the permission challenge's authoriser and the sign-in's company question.
void wireStation();

// The station's start-up, from the single-instance guard to the shell on screen.
//   Startup startup(options);
//   launchTask(startup.run(), "main");
class Startup : public QObject {
    Q_OBJECT
public:
    explicit Startup(StartupOptions options, QObject *parent = nullptr);
    ~Startup() override;

    QCoro::Task<void> run();

    // The window options for the restored theme mode.
    static WindowOptions windowOptions(bool dark);

    bool isFirstInstance() const { return m_first; }
    SingleInstanceGuard *guard() const { return m_guard; }
    QWidget *window() const { return m_window.get(); }
    WindowManager *windowManager() const { return m_manager; }
    AppWidget *shell() const { return m_shell; }
    SecondInstanceMessageApp *messageApp() const { return m_message.get(); }

Q_SIGNALS:
    // The shell is built (the window shows when its ready step runs).
    void shellStarted();

private:
    QCoro::Task<void> runStation();
    void exitWith(int code);
    void raiseWindow();
    void onWindowReady();
    static QCoro::Task<void> readyStep(QPointer<WindowManager> manager, ReadyStepTimings timings,
                                       QPointer<Startup> self);

    StartupOptions m_options;
    bool m_first = false;
    QPointer<SingleInstanceGuard> m_guard;
    std::unique_ptr<QWidget> m_window;
    QPointer<WindowManager> m_manager;
    QPointer<AppWidget> m_shell;
    std::unique_ptr<SecondInstanceMessageApp> m_message;
    int m_fullscreenHandler = 0;
    bool m_windowReady = false;
    bool m_raisePending = false;
};

} // namespace vorda
