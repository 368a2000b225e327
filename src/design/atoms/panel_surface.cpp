#include "design/atoms/panel_surface.h"

#include "design/atoms/app_control.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>

namespace vorda {

PanelSurface::PanelSurface(QWidget *parent)
    : QWidget(parent)
{
    followThemeChanges(this);
}

void PanelSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext theme = TavroThemeContext::of(this);
    paint::box(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, theme.panelColor(), theme.hairline());
}

} // namespace vorda
