#pragma once

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorda {

// What the window manager is given before the window is shown.
struct WindowOptions {
    bool center = true;
    QColor backgroundColor;
    QString title;
    // Absent: the window keeps its size (it is maximised by the ready step).
    std::optional<QSize> size;
};

// Told by the window manager about the window; only the close callback acts.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    // The user asked to close the window while the close action is intercepted. The
    // window manager does not wait for the listener.
    virtual void onWindowClose() {}
};

// The station's window manager over its one main window: options, show, maximise, focus,
// full screen, and the close action intercepted with listeners. The calls a real window
// manager may answer late or refuse are virtual, so tests can stand in for one.
class WindowManager : public QObject {
    Q_OBJECT
public:
    explicit WindowManager(QWidget *window, QObject *parent = nullptr);
    ~WindowManager() override;

    QWidget *window() const { return m_window; }

    // Applies the options once the window may be shown (from the event loop, not now) and
    // then starts the ready step, which nobody awaits.
    void waitUntilReadyToShow(WindowOptions options, std::function<QCoro::Task<void>()> readyStep);
    // Centres the window and applies its size, background colour and title.
    void applyOptions(const WindowOptions &options);

    virtual void show();
    virtual void maximize();
    virtual bool isMaximized() const;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void focus();
    virtual QCoro::Task<bool> isFullScreen() const;
    // Fails when the window is gone.
    virtual QCoro::Task<void> setFullScreen(bool fullScreen);

    void center();
    void setTitle(const QString &title);
    QString title() const;
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;

    // While set, a close action does not close the window but tells the listeners.
    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool isPreventClose() const { return m_preventClose; }
    // Closes the window (ending the process when it is the last) unless close is
    // prevented, in which case the listeners are told as for the user's close action.
    void close();

    void addListener(std::shared_ptr<WindowListener> listener);
    void removeListener(const std::shared_ptr<WindowListener> &listener);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notifyClose();

    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    std::vector<std::shared_ptr<WindowListener>> m_listeners;
};

} // namespace vorda
