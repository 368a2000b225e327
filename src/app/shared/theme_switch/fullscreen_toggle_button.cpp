/*
 * A button that mirrors the window's full-screen state instead of keeping its own. A press only
 * asks FullscreenService to toggle; icon, tooltip and tint change when the service emits changed()
 * and follow() reads the state again.
 */
#include "app/shared/theme_switch/fullscreen_toggle_button.h"

#include "app/core/utils/launch_task.h"
#include "app/core/window/fullscreen_service.h"
#include "app/core/window/window_manager.h"

namespace vorda {

FullscreenToggleButton::FullscreenToggleButton(qreal size, QWidget *parent)
    : AppIconSquareButton(AppIcon{}, parent)
{
    setObjectName(QStringLiteral("FullscreenToggleButton"));
    setSide(size);
    // The icon name is read at paint time, so follow() only has to replace m_iconName and ask for
    // a repaint.
    setCustomIcon([this](QPainter &painter, const QRectF &rect, qreal iconSize, const QColor &color) {
        paint::icon(painter, rect, AppIcon{m_iconName}, iconSize, color);
    });
    connect(&FullscreenService::instance(), &FullscreenService::changed, this,
            &FullscreenToggleButton::follow);
    setOnPressed([] {
        launchTask(FullscreenService::instance().toggle(), QStringLiteral("FullscreenToggleButton"));
    });
    // The signal reports later changes only; this call sets the look for the state in force now.
    follow();
}

void FullscreenToggleButton::follow()
{
    const bool full = FullscreenService::instance().isFullScreen();
    m_iconName = full ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen");
    setToolTip(full ? QStringLiteral("Sair da tela cheia (Ctrl+F11)")
                    : QStringLiteral("Tela cheia (Ctrl+F11)"));
    setTinted(full);
    update();
}

} // namespace vorda
