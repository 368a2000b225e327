#include "design/theme/app_metrics.h"

#include "design/theme/color_scheme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QScroller>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vorda {

BoxShadows AppShadows::glow(const QColor &color)
{
    return {BoxShadow{withOpacity(color, 0.16), QPointF(0, 0), 0, 3}};
}

BoxShadows AppShadows::raisedLight()
{
    return {BoxShadow{argb(0x0F101828), QPointF(0, 1), 2, 0},
            BoxShadow{argb(0x0A101828), QPointF(0, 1), 3, 0}};
}

BoxShadows AppShadows::raisedDark()
{
    return {BoxShadow{argb(0x66000000), QPointF(0, 1), 2, 0}};
}

BoxShadows AppShadows::floating()
{
    return {BoxShadow{argb(0x14101828), QPointF(0, 4), 12, 0}};
}

QMarginsF AppShadows::extent(const BoxShadows &shadows)
{
    QMarginsF m;
    for (const BoxShadow &s : shadows) {
        const qreal reach = s.blurRadius + s.spreadRadius;
        m.setLeft(std::max(m.left(), reach - s.offset.x()));
        m.setRight(std::max(m.right(), reach + s.offset.x()));
        m.setTop(std::max(m.top(), reach - s.offset.y()));
        m.setBottom(std::max(m.bottom(), reach + s.offset.y()));
    }
    return QMarginsF(std::ceil(m.left()), std::ceil(m.top()), std::ceil(m.right()), std::ceil(m.bottom()));
}

QMarginsF AppShadows::extent(const QList<BoxShadows> &alternatives)
{
    QMarginsF m;
    for (const BoxShadows &shadows : alternatives) {
        const QMarginsF e = extent(shadows);
        m = QMarginsF(std::max(m.left(), e.left()), std::max(m.top(), e.top()),
                      std::max(m.right(), e.right()), std::max(m.bottom(), e.bottom()));
    }
    return m;
}

void AppShadows::paint(QPainter &painter, const QRectF &box, qreal radius, const BoxShadows &shadows)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const BoxShadow &s : shadows) {
        const QRectF base = box.translated(s.offset).adjusted(-s.spreadRadius, -s.spreadRadius,
                                                              s.spreadRadius, s.spreadRadius);
        const qreal r = radius + s.spreadRadius;
        if (s.blurRadius <= 0) {
            painter.setBrush(s.color);
            painter.drawRoundedRect(base, r, r);
            continue;
        }
        // Rings from the outside in, each adding a share of the alpha: a cheap blur that
        // reads the same as a Gaussian one at these small radii.
        const int steps = std::max(2, static_cast<int>(std::ceil(s.blurRadius * 2)));
        QColor c = s.color;
        // Where all rings overlap the shadow reaches its own alpha.
        c.setAlphaF(1.0 - std::pow(1.0 - s.color.alphaF(), 1.0 / steps));
        for (int i = 0; i < steps; ++i) {
            const qreal grow = s.blurRadius * (1.0 - (i + 0.5) / steps);
            painter.setBrush(c);
            painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), r + grow, r + grow);
        }
    }
    painter.restore();
}

bool AppBreakpoints::isSmallDesktop(const QSize &windowSize)
{
    return windowSize.width() < 1400 || windowSize.height() < 800;
}

bool AppBreakpoints::isSmallDesktop(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    return isSmallDesktop(window ? window->size() : QSize());
}

std::optional<QPointF> widgetCenter(const QWidget *widget)
{
    // A widget in a window not yet shown has a made-up geometry, not a laid-out box.
    if (!widget || !widget->isVisible() || widget->size().isEmpty())
        return std::nullopt;
    return widget->mapToGlobal(QPointF(widget->width() / 2.0, widget->height() / 2.0));
}

void DragScrollBehavior::install(QAbstractScrollArea *area)
{
    if (!area)
        return;
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
}

} // namespace vorda
