/*
 * Paints a keypad-style button that shows either an icon or a text label on a rounded, bordered
 * box. Clicks, keys and the ripple come from AppControl; the setters here store a value and
 * request a repaint. paintEvent() then derives colours and sizes from the stored state and the
 * current theme, so nothing has to be recomputed when the theme changes.
 */
#include "design/atoms/app_number_button_atom.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace vorda {

namespace {
constexpr qreal kRadius = 10;
constexpr qreal kIconSize = 22;
constexpr qreal kInset = 6;
} // namespace

AppNumberButtonAtom::AppNumberButtonAtom(const QString &label, QWidget *parent)
    : AppControl(parent), m_label(label)
{
    setShadowMargins(AppShadows::extent(AppShadows::raisedLight()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AppNumberButtonAtom::setLabel(const QString &label)
{
    m_label = label;
    // A repaint is enough: the size hints do not depend on the label, and paintEvent() shrinks one
    // that is too wide.
    update();
}

void AppNumberButtonAtom::setIcon(const AppIcon &icon)
{
    m_icon = icon;
    update();
}

void AppNumberButtonAtom::setMuted(bool muted)
{
    m_muted = muted;
    update();
}

void AppNumberButtonAtom::setFontSize(qreal size)
{
    m_fontSize = size;
    update();
}

QColor AppNumberButtonAtom::foreground() const
{
    const TavroThemeContext t = theme();
    // Checked first, so an inactive button looks disabled whether or not it is muted.
    if (!isActive())
        return t.disabledForeground();
    return m_muted ? t.textMuted() : t.colors().onSurface;
}

QColor AppNumberButtonAtom::background() const
{
    const TavroThemeContext t = theme();
    return m_muted ? t.panelColor() : t.fieldColor();
}

qreal AppNumberButtonAtom::contentSize() const
{
    if (!m_icon.isNull())
        return kIconSize;
    // A font size of 20 becomes 14 when muted.
    return m_muted ? m_fontSize * 0.7 : m_fontSize;
}

QSize AppNumberButtonAtom::sizeHint() const
{
    const QMarginsF m = shadowMargins();
    return QSize(64 + int(m.left() + m.right()), 56 + int(m.top() + m.bottom()));
}

QSize AppNumberButtonAtom::minimumSizeHint() const
{
    const QMarginsF m = shadowMargins();
    return QSize(36 + int(m.left() + m.right()), 36 + int(m.top() + m.bottom()));
}

std::optional<QColor> AppNumberButtonAtom::rippleColor() const
{
    // There is a colour in every state, so AppControl takes no pressed snapshot and paintEvent()
    // needs no pressed tint of its own.
    return withOpacity(theme().colors().primary, 0.12);
}

void AppNumberButtonAtom::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    if (castsShadow())
        AppShadows::paint(painter, box, kRadius, AppShadows::raisedLight());
    paint::box(painter, box, kRadius, background(), t.strongLine());

    if (isActive() && isHovered()) {
        QPainterPath clip;
        clip.addRoundedRect(box, kRadius, kRadius);
        painter.fillPath(clip, withOpacity(t.colors().primary, 0.06));
    }

    const QColor fg = foreground();
    if (!m_icon.isNull()) {
        paint::icon(painter, box, m_icon, kIconSize, fg);
    } else {
        TextStyle style = t.textStyles().titleLarge.withWeight(600).withSize(contentSize()).withColor(fg);
        const QRectF content = box.adjusted(kInset, kInset, -kInset, -kInset);
        // Shrink a label that is too wide for the key rather than cutting it.
        const qreal width = paint::textWidth(style, m_label);
        // A label measuring 50 at size 20 in a content width of 40 is drawn at size 16. The size
        // stays at 1 or more even if the content has no width left.
        if (width > content.width() && width > 0)
            style.size = std::max<qreal>(1, style.size * content.width() / width);
        painter.setFont(style.font());
        painter.setPen(fg);
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, m_label);
    }
    paintFocusRing(painter, kRadius);
}

} // namespace vorda
