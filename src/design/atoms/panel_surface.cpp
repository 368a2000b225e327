/*
 * Paints rounded boxes by asking a stored look function for the colours at each paint, so a
 * repaint after a theme change needs no cached colours.
 */
#include "design/atoms/panel_surface.h"

#include "design/atoms/app_control.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>

namespace vorda {

RoundedBox::RoundedBox(LookFunction look, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_radius(radius)
{
    followThemeChanges(this);
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    if (!m_look)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = m_look(TavroThemeContext::of(this));
    // The half-pixel inset centres a one-pixel border on whole pixels: width 100 gives edges at
    // 0.5 and 99.5.
    paint::box(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, look.fill, look.border);
}

PanelSurface::PanelSurface(QWidget *parent)
    : RoundedBox([](const TavroThemeContext &theme) { return Look{theme.panelColor(), theme.hairline()}; }, 12, parent)
{
}

} // namespace vorda
