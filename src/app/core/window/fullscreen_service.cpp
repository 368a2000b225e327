/*
 * Moves the window in and out of full screen through the WindowManager it is given and remembers
 * the last state that took effect. The shortcut, through toggle(), and start-up, through
 * initialize(), both end in apply(), which runs one change at a time and turns failures into a
 * debug line. Only a toggle saves the new value; start-up reads the saved one back.
 */
#include "app/core/window/fullscreen_service.h"

#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/window/window_manager.h"

#include <stdexcept>

namespace vorda {

namespace {
const QString kTag = QStringLiteral("FullscreenService");
}

FullscreenService &FullscreenService::instance()
{
    // Created on the first call and never deleted, so no destructor runs at exit.
    static FullscreenService *service = new FullscreenService;
    return *service;
}

void FullscreenService::setWindowManager(WindowManager *manager)
{
    m_manager = manager;
}

bool FullscreenService::isShortcut(const QKeyEvent *event)
{
    return event->type() == QEvent::KeyPress && !event->isAutoRepeat()
        && event->key() == Qt::Key_F11 && (event->modifiers() & Qt::ControlModifier);
}

bool FullscreenService::handleKeyEvent(QKeyEvent *event)
{
    if (!isShortcut(event))
        return false;
    launchTask(toggle(), kTag);
    return true;
}

QCoro::Task<void> FullscreenService::toggle()
{
    co_await apply(!m_isFullScreen, true);
}

QCoro::Task<void> FullscreenService::apply(bool value, bool save)
{
    if (m_busy)
        co_return;
    m_busy = true;
    std::exception_ptr failure;
    try {
        QPointer<WindowManager> manager = m_manager;
        if (!manager)
            throw std::runtime_error("no window");
        co_await manager->setFullScreen(value);
        // Reached only when the window call did not throw: after a failure there the old value
        // stands, and the next toggle asks for the same change again.
        m_isFullScreen = value;
        if (save)
            co_await Memory1::write(Keys::telaCheia, records::Json(value));
        Q_EMIT changed();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A throw while building or writing the message must not get past this point, or m_busy
        // would stay true and every later change would be dropped.
        try {
            debugLog(kTag, QStringLiteral("setFullScreen(%1): %2")
                               .arg(value ? QStringLiteral("true") : QStringLiteral("false"),
                                    describeException(failure)));
        } catch (...) {
        }
    }
    m_busy = false;
}

QCoro::Task<void> FullscreenService::initialize()
{
    std::exception_ptr failure;
    bool enter = false;
    try {
        QPointer<WindowManager> manager = m_manager;
        if (!manager)
            throw std::runtime_error("no window");
        m_isFullScreen = co_await manager->isFullScreen();
        const records::Json saved = co_await Memory1::read(Keys::telaCheia);
        // Only a stored true acts, and only on a window not yet in full screen. A stored false or
        // a missing value leaves the window as it is, so a window already in full screen stays
        // there.
        enter = saved.is_boolean() && saved.get<bool>() && !m_isFullScreen;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLog(kTag, QStringLiteral("initialize: ") + describeException(failure));
        co_return;
    }
    if (enter) {
        co_await apply(true, false);
        co_return;
    }
    Q_EMIT changed();
}

} // namespace vorda
