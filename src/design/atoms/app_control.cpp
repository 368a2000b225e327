/*
 * Gives painted widgets their shared click, keyboard, hover and ripple behaviour, plus helpers for
 * drawing text, boxes and switches. A left press marks the control as held and starts the ripple;
 * a release inside the widget, or a plain Enter or Space, leads to runAction(). Subclasses change
 * the behaviour through isActive(), rippleColor() and inkShape(), which the base consults at each
 * step. Painting runs the subclass's paintEvent() first and lays the ripple over it. State that
 * isActive() depends on must be followed by refreshInteraction(), or cursor and focus policy go
 * stale.
 */
#include "design/atoms/app_control.h"

#include "app/core/platform/crash_report.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vorda {

AppControl::AppControl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    followThemeChanges(this);
    // In a constructor the virtual call resolves to this class's isActive(), so every control
    // starts with the arrow and no focus until an action is set.
    refreshInteraction();
}

void AppControl::setOnPressed(Action action)
{
    m_onPressed = std::move(action);
    refreshInteraction();
    update();
}

bool AppControl::isActive() const
{
    return hasAction() && isEnabled();
}

QRectF AppControl::boxRect() const
{
    return QRectF(rect()).marginsRemoved(m_shadowMargins);
}

void AppControl::setRippleDuration(int ms)
{
    // Zero, also for negative input, turns the ripple off; isPressed() then reports the held state
    // directly.
    m_rippleMs = std::max(0, ms);
}

QAbstractAnimation *AppControl::rippleAnimation() const
{
    return m_ripple;
}

std::optional<qreal> AppControl::rippleProgress() const
{
    if (!m_ripple || m_ripple->state() == QAbstractAnimation::Stopped)
        return std::nullopt;
    return m_ripple->currentValue().toReal();
}

QPainterPath AppControl::inkShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(boxRect(), 10, 10);
    return shape;
}

QColor AppControl::standardRippleColor() const
{
    return theme().isDarkTheme() ? QColor::fromRgba(0x40CCCCCC) : QColor::fromRgba(0x66C8C8C8);
}

bool AppControl::isPressed() const
{
    // While the snapshot is taken the pressed look is forced on. Otherwise a held control without
    // a ripple colour reports false as long as ripples are enabled, because its pressed look
    // appears inside the spreading circle instead.
    if (m_drawingPressLayer)
        return true;
    return m_pressed && (rippleColor().has_value() || m_rippleMs <= 0);
}

void AppControl::startRipple(const QPointF &pos)
{
    if (m_rippleMs <= 0)
        return;
    // Without an ink colour the control is rendered once in its pressed look, and the ripple later
    // reveals that image. At a pixel ratio of 1.5 a 100 by 40 control gets a 150 by 60 image,
    // while drawing stays in widget coordinates.
    if (!rippleColor()) {
        if (size().isEmpty())
            return;
        const qreal ratio = devicePixelRatioF();
        m_pressLayer = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_pressLayer.setDevicePixelRatio(ratio);
        m_pressLayer.fill(Qt::transparent);
        // The flag makes isPressed() true and stops event() from painting a running ripple into
        // the snapshot. The empty render flags leave child widgets out of it.
        m_drawingPressLayer = true;
        render(&m_pressLayer, QPoint(), QRegion(), QWidget::RenderFlags());
        m_drawingPressLayer = false;
    }
    if (!m_ripple) {
        m_ripple = new QVariantAnimation(this);
        m_ripple->setStartValue(0.0);
        m_ripple->setEndValue(1.0);
        connect(m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(m_ripple, &QVariantAnimation::finished, this, [this] {
            m_pressLayer = QImage();
            update();
        });
    }
    // Restarts a ripple that is still running. Stopping it midway does not emit finished, so the
    // layer just taken is not thrown away.
    m_ripple->stop();
    m_ripple->setDuration(m_rippleMs);
    m_rippleCenter = pos;
    m_ripple->start();
}

void AppControl::paintRipple(QPainter &painter) const
{
    const std::optional<qreal> progress = rippleProgress();
    const std::optional<QColor> color = rippleColor();
    if (!progress || (!color && m_pressLayer.isNull()))
        return;
    const qreal t = *progress;
    const QPainterPath shape = inkShape();
    const QRectF bounds = shape.boundingRect();
    // Far enough to reach the farthest corner from the press point.
    qreal reach = 0;
    // For an 80 by 40 shape pressed 20 from the left and 10 from the top, the farthest corner is
    // 60 across and 30 down, so reach is about 67.
    for (const QPointF &corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()})
        reach = std::max(reach, std::hypot(corner.x() - m_rippleCenter.x(), corner.y() - m_rippleCenter.y()));
    // Spreads quickly and slows down; holds its strength for a moment, then fades out.
    const qreal spread = 1 - std::pow(1 - t, 3);
    // The fade joins the steady part without a jump, since at 0.3 the quotient is 0.7 / 0.7 = 1.
    // Halfway through, the circle has 0.875 of its reach and the ink about 0.71 of its strength.
    const qreal strength = t < 0.3 ? 1.0 : std::max<qreal>(0, (1 - t) / 0.7);
    const qreal radius = std::max<qreal>(2, reach * spread);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    if (color) {
        QColor ink = *color;
        ink.setAlphaF(ink.alphaF() * strength);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(m_rippleCenter, radius, radius);
    } else if (m_pressLayer.deviceIndependentSize() == QSizeF(size())) {
        // Drawn only while the snapshot's logical size equals the widget's, so one taken before a
        // resize is not shown.
        QPainterPath circle;
        circle.addEllipse(m_rippleCenter, radius, radius);
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.setOpacity(strength);
        painter.drawImage(QPointF(0, 0), m_pressLayer);
    }
    painter.restore();
}

void AppControl::setShadowMargins(const QMarginsF &margins)
{
    m_shadowMargins = margins;
    updateGeometry();
}

void AppControl::refreshInteraction()
{
    const bool active = isActive();
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Clicking a control never takes the focus from the field being typed in.
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    // A control that turns inactive while held forgets the press, so the release that follows does
    // not run the action.
    if (!active)
        m_pressed = false;
}

void AppControl::runAction()
{
    if (!isActive())
        return;
    CrashReporter::addBreadcrumb(pressLabel());
    // The action may destroy this control; keep a copy.
    Action action = m_onPressed;
    // Emitted before the action runs. It goes out even if there is none, since a subclass can be
    // active without a press action. From here on only the local copy is used.
    Q_EMIT activated();
    if (action)
        action();
}

QString AppControl::pressLabel() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    // Keeps the part after the last "::", so "vorda::AppCard" gives "AppCard".
    return QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
}

void AppControl::paintFocusRing(QPainter &painter, qreal radius) const
{
    if (!hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(theme().colors().primary, 0.7), 2));
    // The inset of 1 is half the pen width, which keeps the ring inside the box.
    painter.drawRoundedRect(boxRect().adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

bool AppControl::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        // The ripple goes over whatever the control drew of itself.
        const bool handled = QWidget::event(event);
        if (!m_drawingPressLayer && rippleProgress()) {
            QPainter painter(this);
            paintRipple(painter);
        }
        return handled;
    }
    case QEvent::HoverEnter:
        m_hovered = true;
        update();
        break;
    case QEvent::HoverLeave:
        m_hovered = false;
        // Leaving drops the press too, so a release arriving afterwards runs nothing.
        m_pressed = false;
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AppControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isActive()) {
        m_pressed = true;
        startRipple(event->position());
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        // State and repaint are settled before runAction(), because the action may destroy the
        // control; afterwards only the event is touched.
        m_pressed = false;
        update();
        if (rect().contains(event->position().toPoint()))
            runAction();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AppControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (isActive() && event->modifiers() == Qt::NoModifier) {
            runAction();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void AppControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        refreshInteraction();
    QWidget::changeEvent(event);
}

namespace paint {

void icon(QPainter &painter, const QRectF &rect, const AppIcon &icon, qreal size, const QColor &color)
{
    if (icon.isNull())
        return;
    painter.save();
    painter.setFont(iconFont(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, icon.name);
    painter.restore();
}

qreal textWidth(const TextStyle &style, const QString &text)
{
    return QFontMetricsF(style.font()).horizontalAdvance(text);
}

void textLine(QPainter &painter, const QRectF &rect, const TextStyle &style, const QString &text,
              Qt::Alignment alignment)
{
    painter.save();
    const QFont font = style.font();
    painter.setFont(font);
    painter.setPen(style.color);
    // The 0.5 of slack keeps a text whole when it measures 100.3 in a rect 100 wide. elides() has
    // to use the same slack to give the matching answer.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    painter.restore();
}

bool elides(const TextStyle &style, const QString &text, qreal width)
{
    if (text.isEmpty())
        return false;
    return QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, width + 0.5) != text;
}

void box(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
         const QColor &border, qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (border.isValid() && border.alpha() > 0 && borderWidth > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(border, borderWidth));
        // A stroke is centred on its path, so the path moves in by half the width to keep the
        // border within rect. A width of 1.5 at radius 12 gives an inset of 0.75 and a radius of
        // 11.25.
        const qreal half = borderWidth / 2;
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    painter.restore();
}

void switchControl(QPainter &painter, const QRectF &rect, bool selected, const TavroThemeContext &theme)
{
    const ComponentThemes &c = theme.components();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.switchTrack(selected));
    const qreal r = rect.height() / 2;
    painter.drawRoundedRect(rect, r, r);
    // The thumb keeps a gap of 3 to the track. In a 44 by 24 track it is 18 wide and sits at 3
    // from the left, or at 23 when selected.
    const qreal d = rect.height() - 6;
    const qreal x = selected ? rect.right() - 3 - d : rect.left() + 3;
    painter.setBrush(c.switchTheme.thumb);
    painter.drawEllipse(QRectF(x, rect.top() + 3, d, d));
    painter.restore();
}

} // namespace paint

} // namespace vorda
