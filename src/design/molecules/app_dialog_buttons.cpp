/*
 * Lays out, measures and paints the filled and outlined buttons of a dialog footer. One base class
 * does the work, and the two public classes choose the variant and set an object name. look()
 * turns the variant, enabled state and theme into colours that the label style and painting share.
 * contentWidth() feeds both the size hint and the centring in paintEvent(), so a change to the
 * gaps or to the order of the parts must be made in both places.
 */
#include "design/molecules/app_dialog_buttons.h"

#include "design/atoms/badges.h"

#include <QPainter>

#include <cmath>

namespace vorda {

namespace detail {

namespace {
constexpr qreal kIconSize = 18;
constexpr qreal kIconGap = 6;
constexpr qreal kBadgeGap = 8;
constexpr qreal kBadgeFont = 10.5;
} // namespace

DialogButton::DialogButton(bool filled, const QString &label, Action onPressed,
                           const AppIcon &icon, std::optional<QColor> color,
                           const QString &shortcutLabel, bool compact, QWidget *parent)
    : AppControl(parent)
    , m_filled(filled)
    , m_label(label)
    , m_icon(icon)
    , m_color(color)
    , m_shortcut(shortcutLabel)
    , m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    setAction(std::move(onPressed));
}

void DialogButton::setAction(Action action)
{
    // Read before the move, since a moved-from action may no longer tell whether it was set.
    const bool enabled = static_cast<bool>(action);
    setOnPressed(std::move(action));
    setEnabled(enabled);
}

// The text colour comes from look(), so a disabled button also gets a dimmed label.
TextStyle DialogButton::labelStyle() const
{
    return theme().textStyles().labelLarge.withWeight(600).withColor(look().foreground);
}

qreal DialogButton::padH() const
{
    if (m_filled)
        return m_compact ? 20 : 24;
    return m_compact ? 16 : 20;
}

qreal DialogButton::padV() const
{
    if (m_filled)
        return m_compact ? 8 : 10;
    return m_compact ? 8 : 10;
}

// Adds up the parts as paintEvent() places them. A label 60 wide with an icon gives 60 + 18 + 6 =
// 84, and a badge 30 wide brings it to 84 + 8 + 30 = 122.
qreal DialogButton::contentWidth() const
{
    qreal w = paint::textWidth(labelStyle(), m_label);
    if (!m_icon.isNull())
        w += kIconSize + kIconGap;
    if (!m_shortcut.isEmpty())
        w += kBadgeGap + KeyBadge::measure(m_shortcut, kBadgeFont).width();
    return w;
}

DialogButton::Look DialogButton::look() const
{
    const TavroThemeContext t = theme();
    if (m_filled) {
        // The disabled look comes first, so a custom colour shows just while the button is
        // enabled.
        if (!isEnabled())
            return {t.panelColorStrong(), t.disabledForeground(), QColor()};
        return {m_color.value_or(t.colors().primary), Qt::white, QColor()};
    }
    // The outlined variant takes its colours from the theme and doesn't read m_color.
    const QColor fg = isEnabled() ? t.textSecondary() : t.disabledForeground();
    return {t.colors().surface, fg, t.strongLine()};
}

QSize DialogButton::sizeHint() const
{
    const qreal minHeight = m_compact ? 44 : 52;
    qreal contentHeight = labelStyle().lineHeight();
    if (!m_shortcut.isEmpty())
        contentHeight = qMax(contentHeight, KeyBadge::measure(m_shortcut, kBadgeFont).height());
    const qreal h = qMax(minHeight, contentHeight + 2 * padV());
    return QSize(int(std::ceil(contentWidth() + 2 * padH())), int(std::ceil(h)));
}

// The filled radius follows the theme's button setting; the outlined one is fixed. The box, hover
// layer, focus ring and ripple shape share this value, so their corners match.
qreal DialogButton::cornerRadius() const
{
    return m_filled ? theme().theme().components.filledButton.radius : 10;
}

std::optional<QColor> DialogButton::rippleColor() const
{
    const QColor ink = m_filled ? QColor(Qt::white) : theme().textSecondary();
    return withOpacity(ink, 0.1);
}

QPainterPath DialogButton::inkShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    return shape;
}

void DialogButton::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = theme();
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const qreal radius = cornerRadius();
    paint::box(p, box, radius, l.background, l.border, 1);
    // The hover layer goes over the background but under the icon and text, which keep their full
    // colour.
    if (isActive() && isHovered()) {
        const QColor overlay = m_filled ? QColor(255, 255, 255) : t.colors().onSurface;
        paint::box(p, box, radius, withOpacity(overlay, 0.06));
    }
    paintFocusRing(p, radius);

    // Centres the icon, label and badge as one group: at width 200 with content of 122 it starts
    // at 39. From here x moves right past each part drawn.
    qreal x = (width() - contentWidth()) / 2;
    const qreal cy = height() / 2.0;
    if (!m_icon.isNull()) {
        paint::icon(p, QRectF(x, cy - kIconSize / 2, kIconSize, kIconSize), m_icon, kIconSize,
                    l.foreground);
        x += kIconSize + kIconGap;
    }
    const TextStyle style = labelStyle();
    const qreal labelWidth = paint::textWidth(style, m_label);
    // The rectangle is one pixel wider than the measured label, but x advances by the measured
    // width alone, so that slack doesn't shift the badge.
    paint::textLine(p, QRectF(x, 0, labelWidth + 1, height()), style, m_label);
    x += labelWidth;
    if (!m_shortcut.isEmpty()) {
        x += kBadgeGap;
        const QSizeF badge = KeyBadge::measure(m_shortcut, kBadgeFont);
        KeyBadge::paintAt(p, QPointF(x, cy - badge.height() / 2), m_shortcut, kBadgeFont,
                          KeyBadge::look(t, badgeOnDark(), std::nullopt));
    }
}

} // namespace detail

AppDialogPrimaryButton::AppDialogPrimaryButton(const QString &label, Action onPressed,
                                               const AppIcon &icon, std::optional<QColor> color,
                                               const QString &shortcutLabel, bool compact,
                                               QWidget *parent)
    : detail::DialogButton(true, label, std::move(onPressed), icon, color, shortcutLabel, compact,
                           parent)
{
    setObjectName(QStringLiteral("appDialogPrimaryButton"));
}

// Passes no custom colour, as the outlined look has no use for one.
AppDialogSecondaryButton::AppDialogSecondaryButton(const QString &label, Action onPressed,
                                                   const AppIcon &icon,
                                                   const QString &shortcutLabel, bool compact,
                                                   QWidget *parent)
    : detail::DialogButton(false, label, std::move(onPressed), icon, std::nullopt, shortcutLabel,
                           compact, parent)
{
    setObjectName(QStringLiteral("appDialogSecondaryButton"));
}

} // namespace vorda
