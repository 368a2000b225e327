/*
 * Wraps one top-level widget and passes sizing, state, title, colour and closing on to it. The
 * widget is held by a QPointer, so once it is destroyed most calls do nothing, while the two
 * full-screen calls throw. An event filter on the widget catches close events and, while closing
 * is prevented, turns them into calls to the listeners.
 */
#include "app/core/window/window_manager.h"

#include "app/core/utils/launch_task.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace vorda {

WindowManager::WindowManager(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    // The filter sends the window's events through eventFilter(), where a close can be held back.
    if (m_window)
        m_window->installEventFilter(this);
}

WindowManager::~WindowManager() = default;

void WindowManager::waitUntilReadyToShow(WindowOptions options,
                                         std::function<QCoro::Task<void>()> readyStep)
{
    // The zero timer runs on a later turn of the event loop. With this object as its context, the
    // call is dropped if the manager is destroyed first.
    QTimer::singleShot(0, this, [this, options = std::move(options), readyStep] {
        applyOptions(options);
        if (readyStep)
            launchTask(readyStep(), QStringLiteral("WindowManager"));
    });
}

void WindowManager::applyOptions(const WindowOptions &options)
{
    if (!m_window)
        return;
    // The size comes before the centring, because center() works from the frame's current size.
    if (options.size)
        m_window->resize(*options.size);
    if (options.center)
        center();
    if (options.backgroundColor.isValid())
        setBackgroundColor(options.backgroundColor);
    if (!options.title.isNull())
        setTitle(options.title);
}

void WindowManager::show()
{
    if (m_window)
        m_window->show();
}

void WindowManager::maximize()
{
    // The minimised flag is cleared along with setting the maximised one, so a minimised window
    // also comes back up.
    if (m_window)
        m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized)
                                 | Qt::WindowMaximized);
}

bool WindowManager::isMaximized() const
{
    return m_window && m_window->isMaximized();
}

void WindowManager::focus()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}

QCoro::Task<bool> WindowManager::isFullScreen() const
{
    if (!m_window)
        throw std::runtime_error("the window is gone");
    co_return m_window->isFullScreen();
}

QCoro::Task<void> WindowManager::setFullScreen(bool fullScreen)
{
    if (!m_window)
        throw std::runtime_error("the window is gone");
    // Leaving full screen goes back to the state underneath (maximised as a rule).
    const Qt::WindowStates state = m_window->windowState();
    // Only the full-screen bit changes. Maximised plus full screen becomes maximised again on
    // leaving, and a normal window becomes normal.
    m_window->setWindowState(fullScreen ? (state | Qt::WindowFullScreen)
                                        : (state & ~Qt::WindowFullScreen));
    co_return;
}

void WindowManager::center()
{
    if (!m_window)
        return;
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = m_window->frameGeometry();
    // The available area leaves out space such as task bars. With an area of 1920x1040 at 0,0 and
    // a frame of 800x600, the centre is 959,519 and the frame's top left becomes 560,220.
    frame.moveCenter(screen->availableGeometry().center());
    m_window->move(frame.topLeft());
}

void WindowManager::setTitle(const QString &title)
{
    if (m_window)
        m_window->setWindowTitle(title);
}

QString WindowManager::title() const
{
    return m_window ? m_window->windowTitle() : QString();
}

void WindowManager::setBackgroundColor(const QColor &color)
{
    if (!m_window)
        return;
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, color);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
}

QColor WindowManager::backgroundColor() const
{
    return m_window ? m_window->palette().color(QPalette::Window) : QColor();
}

void WindowManager::close()
{
    if (m_window)
        m_window->close();
}

void WindowManager::addListener(std::shared_ptr<WindowListener> listener)
{
    m_listeners.push_back(std::move(listener));
}

void WindowManager::removeListener(const std::shared_ptr<WindowListener> &listener)
{
    // Removes every entry equal to this pointer, so a listener added twice is gone after one call.
    std::erase(m_listeners, listener);
}

void WindowManager::notifyClose()
{
    // The copy also shares ownership, so a listener removed during the loop stays alive until the
    // loop ends.
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto &listener : listeners)
        listener->onWindowClose();
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        event->ignore();
        notifyClose();
        // Returning true keeps the event from the widget, so the window stays open. close() ends
        // up here too, since QWidget::close() sends a close event.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorda
