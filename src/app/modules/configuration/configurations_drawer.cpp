#include "app/modules/configuration/configurations_drawer.h"

#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>
#include <QPainterPath>

namespace vorda {

ConfigurationsDrawer::ConfigurationsDrawer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigurationsDrawer"));
    followThemeChanges(this);
}

void ConfigurationsDrawer::paintEvent(QPaintEvent *)
{
    // The drawer look: its background, rounded on the side that faces the screen (top-left
    // and bottom-left) and square against the window's right edge.
    const ComponentThemes::Drawer &look = TavroThemeContext::of(this).components().drawer;
    const QRectF box(rect());
    const qreal r = look.radius;
    QPainterPath shape;
    shape.moveTo(box.right(), box.top());
    shape.lineTo(box.left() + r, box.top());
    shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 90, 90);
    shape.lineTo(box.left(), box.bottom() - r);
    shape.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 180, 90);
    shape.lineTo(box.right(), box.bottom());
    shape.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, look.background);
}

} // namespace vorda
