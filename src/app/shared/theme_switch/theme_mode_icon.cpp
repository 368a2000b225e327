/*
 * Paints a theme icon that spins and fades into the next one when the flag changes. setDark()
 * records the old and new flags and restarts one 0-to-1 animation; each frame emits updated(),
 * upon which the owner is expected to repaint and call paint(). During a run paint() draws both
 * icons, otherwise just the current one.
 */
#include "app/shared/theme_switch/theme_mode_icon.h"

#include "design/theme/app_fonts.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace vorda {

namespace {

QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The spline starts at (0, 0) by itself; ending at (1, 1) makes it a complete easing curve.
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

// One icon at the switcher's value a (0 hidden, 1 in place): turned from 0.65 to 1 turn,
// faded and scaled from 0.6 to 1.
void paintAt(QPainter &painter, const QRectF &rect, const QString &name, qreal size, const QColor &color,
             double a)
{
    if (a <= 0)
        return;
    painter.save();
    const QPointF c = rect.center();
    painter.translate(c);
    // At a = 0.5 the icon stands at 0.825 of a turn (297°), half opaque and at 0.8 of its size. At
    // a = 1 the turn is a full 360°, so the icon rests upright.
    painter.rotate((0.65 + 0.35 * a) * 360.0);
    painter.setOpacity(painter.opacity() * a);
    const double scale = 0.6 + 0.4 * a;
    painter.scale(scale, scale);
    painter.setFont(iconFont(size));
    painter.setPen(color);
    painter.drawText(QRectF(-size / 2, -size / 2, size, size), Qt::AlignCenter, name);
    painter.restore();
}

} // namespace

ThemeModeIcon::ThemeModeIcon(bool dark, QObject *parent)
    : QObject(parent)
    , m_dark(dark)
    , m_previous(dark)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(320);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &ThemeModeIcon::updated);
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_previous = m_dark;
        Q_EMIT updated();
    });
}

QString ThemeModeIcon::iconName(bool dark)
{
    return dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode");
}

void ThemeModeIcon::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_previous = m_dark;
    m_dark = dark;
    // start() does nothing on a running animation, so it is stopped first; a change in mid-run
    // begins again from 0 with the roles of the icons swapped.
    m_animation->stop();
    m_animation->start();
    Q_EMIT updated();
}

bool ThemeModeIcon::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ThemeModeIcon::paint(QPainter &painter, const QRectF &rect, qreal size, const QColor &color) const
{
    if (!isAnimating()) {
        paintAt(painter, rect, iconName(m_dark), size, color, 1.0);
        return;
    }
    static const QEasingCurve in = bezier(QPointF(0.215, 0.61), QPointF(0.355, 1.0));
    static const QEasingCurve out = bezier(QPointF(0.55, 0.055), QPointF(0.675, 0.19));
    const double v = m_animation->currentValue().toDouble();
    // The outgoing icon runs its curve backwards: its value is 1 at v = 0 and 0 at v = 1, while
    // the incoming one goes from 0 to 1.
    paintAt(painter, rect, iconName(m_previous), size, color, out.valueForProgress(1.0 - v));
    paintAt(painter, rect, iconName(m_dark), size, color, in.valueForProgress(v));
}

} // namespace vorda
