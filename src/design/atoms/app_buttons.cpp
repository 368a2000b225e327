/*
 * Draws the app's push buttons, icon buttons and filter chips by hand with QPainter on top of
 * AppControl. Setters store a value and ask for a repaint, and also for a new layout when the
 * change can alter the size. At paint time look() turns that state and the theme into colours;
 * tinted buttons and chips pass them through a BoxAnimation first, so a change of state blends in.
 * Sizes are worked out from the same widths and gaps that painting uses, so a number changed in a
 * size hint must change in the matching paint code too. The action button goes further and lays
 * itself out again for its present width, dropping its icon and key label before its text.
 */
#include "design/atoms/app_buttons.h"

#include "design/theme/app_palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace vorda {

namespace {
constexpr qreal kRadius = 10;
// Used both to measure a key badge and to paint it; two different values would make the reserved
// room and the drawn badge disagree.
constexpr qreal kBadgeFont = 10.5;

// Lays a translucent colour over the box, with the same rounded corners, for the hover tint.
// Callers paint the box first and the content afterwards, so the tint does not cover the text.
void paintInk(QPainter &painter, const QRectF &box, qreal radius, const QColor &color)
{
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.fillPath(clip, color);
}

// Shows the tooltip the button works out for itself (a dropped label or key label travels
// there), or none at all when it has nothing to say.
bool showToolTip(QWidget *button, QEvent *event, const QString &tip)
{
    // An empty text also takes down a tooltip that is still on screen. The result is true in both
    // cases, so the callers return at once and the base class never sees the tooltip event.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, button);
    }
    return true;
}
} // namespace

// AppActionButton

AppActionButton::AppActionButton(const QString &label, QWidget *parent) : AppControl(parent), m_label(label)
{
    // The shadow is painted outside the box but inside the widget, so its extent is reserved as
    // margins, which sizeHint() adds around the box.
    setShadowMargins(AppShadows::extent(AppShadows::raisedLight()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_spin = new QTimer(this);
    // One turn takes 60 ticks of 6 degrees, 60 * 16 ms = 960 ms. The timer is only set up here;
    // setLoading() starts it.
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 6) % 360;
        update();
    });
    refreshInteraction();
}

void AppActionButton::setLabel(const QString &label) { m_label = label; updateGeometry(); update(); }
void AppActionButton::setColor(std::optional<QColor> color) { m_color = color; update(); }
void AppActionButton::setIcon(const AppIcon &icon) { m_icon = icon; updateGeometry(); update(); }
void AppActionButton::setShortcut(const QString &shortcut) { m_shortcut = shortcut; updateGeometry(); update(); }
void AppActionButton::setButtonHeight(qreal height) { m_height = height; updateGeometry(); update(); }
void AppActionButton::setButtonWidth(std::optional<qreal> width) { m_width = width; updateGeometry(); update(); }
void AppActionButton::setCompact(bool compact) { m_compact = compact; updateGeometry(); update(); }
void AppActionButton::setOutlined(bool outlined) { m_outlined = outlined; update(); }

void AppActionButton::setExpand(bool expand)
{
    m_expand = expand;
    // Only the horizontal policy changes; the height stays fixed at the size hint.
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    update();
}

// The timer runs only while loading, so an idle button causes no repaints. Loading also feeds
// isActive(), hence the refresh of the interaction state, and swaps the icon for a spinner of
// another width, hence the new layout. The angle is not reset, so a later spinner goes on from
// where the last one stopped.
void AppActionButton::setLoading(bool loading)
{
    m_loading = loading;
    if (loading)
        m_spin->start();
    else
        m_spin->stop();
    refreshInteraction();
    updateGeometry();
    update();
}

// A loading button counts as inactive although the widget stays enabled. look(), the shadow and
// the hover tint all ask here, so they switch off together.
bool AppActionButton::isActive() const
{
    return AppControl::isActive() && !m_loading;
}

QColor AppActionButton::accent() const
{
    return m_color.value_or(theme().colors().primary);
}

// Picks one of five looks. Filled: accent with white text, or a grey panel when inactive. Outlined
// and active: neutral when no colour was set, otherwise text and border derived from that colour.
// Outlined and inactive: panel and disabled text, where a button with its own colour gets the
// fainter hairline border.
AppActionButton::Look AppActionButton::look() const
{
    const TavroThemeContext t = theme();
    const bool enabled = isActive();
    if (!m_outlined) {
        if (enabled)
            return {accent(), Qt::white, Qt::transparent};
        return {t.panelColorStrong(), t.disabledForeground(), Qt::transparent};
    }
    if (enabled) {
        // Tests the optional itself and not accent(), because accent() falls back to the primary
        // colour and would hide that no colour was given.
        if (!m_color)
            return {t.colors().surface, t.textSecondary(), t.strongLine()};
        return {t.colors().surface, AppPalette::softText(*m_color, t.isDarkTheme()),
                withOpacity(*m_color, t.isDarkTheme() ? 0.5 : 0.45)};
    }
    return {t.panelColor(), t.disabledForeground(), m_color ? t.hairline() : t.strongLine()};
}

KeyBadge::Look AppActionButton::badgeLook() const
{
    const TavroThemeContext t = theme();
    if (!m_outlined)
        return KeyBadge::look(t, isActive(), std::nullopt);
    // The outlined badge takes its tint from the label's colour, so it follows the disabled and
    // coloured cases of look() without repeating them.
    return KeyBadge::look(t, false, withOpacity(look().foreground, 0.85));
}

TextStyle AppActionButton::labelStyle() const
{
    return theme().textStyles().labelLarge.withWeight(600).withSize(m_compact ? 13 : 14);
}

void AppActionButton::setLabelLines(int lines)
{
    // Zero and negative counts become 1, so labelFits() can multiply by the line count without a
    // check.
    m_labelLines = std::max(1, lines);
    updateGeometry();
    update();
}

// The spinner takes precedence over the icon, so the two are never added together. At normal size
// an icon costs 20 + 8 = 28 and a spinner 18 + 8 = 26; compact, both cost 24. The badge adds a gap
// of 8 to its own width. Parts that are absent cost nothing, even when asked for.
qreal AppActionButton::partsWidth(bool lead, bool badge) const
{
    qreal w = 0;
    if (lead && m_loading)
        w += 18 + (m_compact ? 6 : 8);
    else if (lead && !m_icon.isNull())
        w += (m_compact ? 18 : 20) + (m_compact ? 6 : 8);
    if (badge && !m_shortcut.isEmpty())
        w += 8 + KeyBadge::measure(m_shortcut, kBadgeFont).width();
    return w;
}

qreal AppActionButton::contentWidth(bool lead, bool badge) const
{
    return std::ceil(paint::textWidth(labelStyle(), m_label) + partsWidth(lead, badge));
}

bool AppActionButton::labelFits(qreal width) const
{
    // The one-line test comes first, so a label that fits on one line is accepted whatever
    // m_labelLines says.
    if (!paint::elides(labelStyle(), m_label, width))
        return true;
    if (m_labelLines <= 1 || width <= 0)
        return false;
    const QFontMetricsF metrics(labelStyle().font());
    // The height of 1e6 leaves wrapping unlimited, so the returned height tells how many lines the
    // text needs. The width is checked as well because a single word longer than the room cannot
    // wrap and sticks out. The 0.5 absorbs rounding in the font metrics.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, m_label);
    return needed.width() <= width + 0.5 && needed.height() <= m_labelLines * metrics.lineSpacing() + 0.5;
}

// A wrapped label is often narrower than the room it was given. Returning its real width lets
// parts() centre icon, text and badge as one group and not leave the icon far from the text.
qreal AppActionButton::labelWidthIn(qreal width) const
{
    const qreal natural = paint::textWidth(labelStyle(), m_label);
    if (natural <= width || m_labelLines <= 1)
        return std::min(natural, width);
    const QFontMetricsF metrics(labelStyle().font());
    return std::min(width, metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, m_label).width());
}

// Tries everything, then without the icon or spinner, then the label alone. With an inner width of
// 100, a label of 80, an icon part of 28 and a badge part of 32, the label would get 40, then 68,
// so both parts go and it gets 100. The last case is returned even when the label still does not
// fit; isElided() reports that.
AppActionButton::Fit AppActionButton::fit() const
{
    const qreal inner = boxRect().width() - 2 * padding();
    const bool badge = !m_shortcut.isEmpty();
    if (labelFits(inner - partsWidth(true, true)))
        return {hasLead(), badge};
    if (labelFits(inner - partsWidth(false, true)))
        return {false, badge};
    return {false, false};
}

QSize AppActionButton::sizeHint() const
{
    const QMarginsF m = shadowMargins();
    // A width set by the caller is the width of the box; the shadow margins are added on top, as
    // they are for the height.
    const qreal w = m_width.value_or(contentWidth() + 2 * padding());
    return QSize(int(std::ceil(w + m.left() + m.right())), int(std::ceil(m_height + m.top() + m.bottom())));
}

QSize AppActionButton::minimumSizeHint() const
{
    // A fixed width allows no shrinking, so the minimum equals the hint.
    const QSize hint = sizeHint();
    if (m_width)
        return hint;
    // The label alone, never less: icon and key label give way first. A label on several
    // lines needs its longest word.
    const QMarginsF m = shadowMargins();
    qreal label = contentWidth(false, false);
    if (m_labelLines > 1) {
        label = 0;
        for (const QString &word : m_label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            label = std::max(label, std::ceil(paint::textWidth(labelStyle(), word)));
    }
    const qreal w = label + 2 * padding() + m.left() + m.right();
    // Capped at the hint so that the minimum can never exceed the preferred size.
    return QSize(std::min(hint.width(), int(std::ceil(w))), hint.height());
}

// Computes the geometry that painting, isElided(), showsBadge() and showsIcon() share, so what
// they report matches what is drawn. Parts dropped by fit() stay unset.
AppActionButton::Parts AppActionButton::parts() const
{
    Parts parts;
    const QRectF box = boxRect();
    const qreal pad = padding();
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    const Fit shown = fit();
    const qreal others = partsWidth(shown.lead, shown.badge);
    // The group is never wider than the inner box, so its left edge does not move into the padding
    // when the label is too long.
    const qreal total = std::min(std::ceil(labelWidthIn(inner.width() - others) + others), inner.width());
    qreal x = inner.left() + (inner.width() - total) / 2;
    const qreal cy = box.center().y();
    const qreal gap = m_compact ? 6 : 8;
    if (shown.lead && m_loading) {
        parts.spinner = QRectF(x, cy - 9, 18, 18);
        x += 18 + gap;
    } else if (shown.lead) {
        const qreal s = m_compact ? 18 : 20;
        parts.icon = QRectF(x, cy - s / 2, s, s);
        x += s + gap;
    }
    qreal badgeWidth = shown.badge ? 8 + KeyBadge::measure(m_shortcut, kBadgeFont).width() : 0;
    // The label gets what lies between the lead part and the badge, measured from the group's
    // right edge. With the inner box at 16, 200 wide, and a group of 108 with an icon part of 28,
    // x starts at 62 and becomes 90; the right edge is 16 + (200 + 108) / 2 = 170, which leaves
    // 80. The floor of 0 prevents a negative width in a very narrow box.
    const qreal labelWidth = std::max<qreal>(0, inner.left() + (inner.width() + total) / 2 - badgeWidth - x);
    parts.label = QRectF(x, box.top(), labelWidth, box.height());
    if (shown.badge) {
        const QSizeF b = KeyBadge::measure(m_shortcut, kBadgeFont);
        parts.badge = QRectF(parts.label.right() + 8, cy - b.height() / 2, b.width(), b.height());
    }
    return parts;
}

bool AppActionButton::isElided() const
{
    return !labelFits(parts().label.width());
}

QString AppActionButton::shownToolTip() const
{
    const QString given = toolTip();
    // Nothing is added while the badge is visible or when the given text already holds the key
    // label, so it is not shown twice. Otherwise a button "Salvar" with key "F8" and no tooltip of
    // its own gives "Salvar (F8)".
    if (m_shortcut.isEmpty() || fit().badge || given.contains(m_shortcut))
        return given;
    if (given.isEmpty())
        return m_label + QStringLiteral(" (") + m_shortcut + QLatin1Char(')');
    return given + QStringLiteral(" (") + m_shortcut + QLatin1Char(')');
}

bool AppActionButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return showToolTip(this, event, shownToolTip());
    return AppControl::event(event);
}

QColor AppActionButton::inkColor() const
{
    return m_outlined ? accent() : QColor(Qt::white);
}

std::optional<QColor> AppActionButton::rippleColor() const
{
    return withOpacity(inkColor(), 0.12);
}

// Paints from back to front: shadow, box, hover tint, content, focus ring. A different order would
// let the tint or the box cover the content.
void AppActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const Look l = look();
    if (castsShadow())
        AppShadows::paint(painter, box, kRadius, AppShadows::raisedLight());
    paint::box(painter, box, kRadius, l.background, l.border, 1);
    if (isActive() && isHovered())
        paintInk(painter, box, kRadius, withOpacity(inkColor(), 0.06));

    const Parts p = parts();
    if (p.spinner) {
        painter.save();
        painter.setPen(QPen(l.foreground, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, counter-clockwise, so the negative start
        // turns the arc clockwise as the angle grows. The arc spans 270 degrees and leaves a
        // quarter open. The inset of 1 is half the pen width and keeps the stroke inside its
        // square.
        painter.drawArc(p.spinner->adjusted(1, 1, -1, -1), -m_spinAngle * 16, 270 * 16);
        painter.restore();
    } else if (p.icon) {
        paint::icon(painter, *p.icon, m_icon, p.icon->width(), l.foreground);
    }
    if (m_labelLines > 1 && paint::elides(labelStyle(), m_label, p.label.width())) {
        // Wrapped on its lines, centred, and clipped to the box if it still does not fit.
        painter.save();
        painter.setFont(labelStyle().font());
        painter.setPen(l.foreground);
        // The save and restore around this block end the clip before the badge and the focus ring
        // are drawn.
        painter.setClipRect(box);
        painter.drawText(p.label.adjusted(0, 0, 1, 0), int(Qt::AlignCenter | Qt::TextWordWrap), m_label);
        painter.restore();
    } else {
        paint::textLine(painter, p.label, labelStyle().withColor(l.foreground), m_label);
    }
    if (p.badge)
        KeyBadge::paintAt(painter, p.badge->topLeft(), m_shortcut, kBadgeFont, badgeLook());
    paintFocusRing(painter, kRadius);
}

AppGradientButton::AppGradientButton(const QString &label, QWidget *parent) : AppActionButton(label, parent)
{
    setOutlined(false);
}

// AppTintedButton

AppTintedButton::AppTintedButton(const AppIcon &icon, const QString &label, QWidget *parent)
    : AppControl(parent), m_box(new BoxAnimation(this)), m_icon(icon), m_label(label)
{
    setShadowMargins(AppShadows::extent(AppShadows::raisedLight()));
    // Fixed in both directions: a layout gives the button its hinted width, so collapsing has to
    // go through updateGeometry() to free any room.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppTintedButton::setColor(std::optional<QColor> color) { m_color = color; update(); }
void AppTintedButton::setTinted(bool tinted) { m_tinted = tinted; update(); }
void AppTintedButton::setShortcut(const QString &shortcut) { m_shortcut = shortcut; updateGeometry(); update(); }
void AppTintedButton::setButtonHeight(qreal height) { m_height = height; updateGeometry(); update(); }
void AppTintedButton::setIconOnly(bool iconOnly) { m_iconOnly = iconOnly; updateGeometry(); update(); }

QColor AppTintedButton::accent() const
{
    return m_color.value_or(theme().colors().primary);
}

// A tinted button keeps its soft background and border when inactive and only its foreground turns
// grey. The shadow belongs to the active, untinted button alone.
AppTintedButton::Look AppTintedButton::look() const
{
    const TavroThemeContext t = theme();
    const bool enabled = isActive();
    Look l;
    if (m_tinted) {
        l.background = AppPalette::softBg(accent(), t.isDarkTheme());
        l.border = withOpacity(accent(), 0.5);
    } else {
        l.background = enabled ? t.colors().surface : t.panelColor();
        l.border = t.strongLine();
    }
    l.shadow = enabled && !m_tinted;
    if (!enabled)
        l.foreground = t.disabledForeground();
    else
        l.foreground = m_tinted ? AppPalette::softText(accent(), t.isDarkTheme()) : t.textSecondary();
    return l;
}

void AppTintedButton::setCollapsed(bool collapsed)
{
    // An unchanged value returns before updateGeometry(), so repeating the call does not ask the
    // layout for another pass.
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    updateGeometry();
    update();
}

// The icon's 20 is always counted. With a label of 60 and a badge of 24 the content is 20 + 8 + 60
// + 8 + 24 = 120; without the label it is 52. The label's text style must match the one in
// paintEvent().
qreal AppTintedButton::contentWidth(bool withLabel) const
{
    qreal w = 20;
    const TextStyle style = theme().textStyles().labelLarge.withWeight(600).withSize(14);
    if (withLabel && !m_label.isEmpty())
        w += 8 + paint::textWidth(style, m_label);
    if (!m_iconOnly && !m_shortcut.isEmpty())
        w += 8 + KeyBadge::measure(m_shortcut, kBadgeFont).width();
    return w;
}

QSize AppTintedButton::sizeHint() const
{
    const QMarginsF m = shadowMargins();
    const qreal w = 2 * sidePadding() + contentWidth(showsLabel());
    return QSize(int(std::ceil(w + m.left() + m.right())), int(std::ceil(m_height + m.top() + m.bottom())));
}

int AppTintedButton::expandedWidth() const
{
    const QMarginsF m = shadowMargins();
    // Asks for the label unless the button is icon-only and ignores m_collapsed. The result
    // therefore stays the same when the button collapses, and a bar can use it to decide whether
    // the label would fit again.
    return int(std::ceil(2 * sidePadding() + contentWidth(!m_iconOnly) + m.left() + m.right()));
}

bool AppTintedButton::isElided() const
{
    // A hidden label is never reported as cut. The 0.5 keeps a rounding difference from counting
    // as too narrow.
    return showsLabel() && boxRect().width() + 0.5 < 2 * sidePadding() + contentWidth(true);
}

QString AppTintedButton::shownToolTip() const
{
    const QString given = toolTip();
    if (!given.isEmpty() || showsLabel())
        return given;
    return m_label;
}

bool AppTintedButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return showToolTip(this, event, shownToolTip());
    return AppControl::event(event);
}

std::optional<QColor> AppTintedButton::rippleColor() const
{
    return withOpacity(accent(), 0.1);
}

// The animation handles colours only, so the shadow's on or off state travels as the alpha of a
// black colour and is read back as a strength from 0 to 1. The result is read by position and must
// keep the order of the list. look() is virtual, so a subclass's colours are animated as well.
AppTintedButton::DrawnLook AppTintedButton::drawnLook() const
{
    const Look target = look();
    const QList<QColor> c = m_box->drawn({target.background, target.foreground, target.border,
                                          QColor::fromRgbF(0, 0, 0, target.shadow ? 1 : 0)});
    return {c[0], c[1], c[2], c[3].alphaF()};
}

void AppTintedButton::paintFrame(QPainter &painter, const DrawnLook &l) const
{
    const QRectF box = boxRect();
    if (l.shadow > 0) {
        BoxShadows shadows = AppShadows::raisedLight();
        // Scales each shadow's own alpha by the strength: at 0.5 an alpha of 0.2 becomes 0.1. The
        // change is made on a local list, and at strength 0 the whole step is skipped.
        for (BoxShadow &s : shadows)
            s.color = withOpacity(s.color, s.color.alphaF() * l.shadow);
        AppShadows::paint(painter, box, kRadius, shadows);
    }
    paint::box(painter, box, kRadius, l.background, l.border, 1);
    if (isActive() && isHovered())
        paintInk(painter, box, kRadius, withOpacity(accent(), 0.05));
}

void AppTintedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DrawnLook l = drawnLook();
    paintFrame(painter, l);
    const QRectF box = boxRect();
    const TextStyle style = theme().textStyles().labelLarge.withWeight(600).withSize(14).withColor(l.foreground);
    const qreal total = contentWidth(showsLabel());
    // Centres the content but never starts it inside the side padding. With a padding of 16 and
    // content of 120, a box of 200 starts it at 40, while a box of 130 would give 5 and so uses
    // 16; the overflow then falls on the right.
    qreal x = box.left() + std::max(sidePadding(), (box.width() - total) / 2);
    const qreal cy = box.center().y();
    paint::icon(painter, QRectF(x, cy - 10, 20, 20), m_icon, 20, l.foreground);
    x += 20;
    if (showsLabel()) {
        const qreal w = paint::textWidth(style, m_label);
        paint::textLine(painter, QRectF(x + 8, box.top(), w + 1, box.height()), style, m_label);
        x += 8 + w;
    }
    if (showsBadge()) {
        const QSizeF b = KeyBadge::measure(m_shortcut, kBadgeFont);
        KeyBadge::paintAt(painter, QPointF(x + 8, cy - b.height() / 2), m_shortcut, kBadgeFont,
                          KeyBadge::look(theme(), false, std::nullopt));
    }
    paintFocusRing(painter, kRadius);
}

// AppIconSquareButton

AppIconSquareButton::AppIconSquareButton(const AppIcon &icon, QWidget *parent)
    : AppTintedButton(icon, QString(), parent)
{
    // Icon-only turns off the label and the badge in the inherited code, and shownToolTip() falls
    // back to an empty label, so a hover text has to be set with setToolTip().
    setIconOnly(true);
}

void AppIconSquareButton::setSide(qreal size) { m_side = size; updateGeometry(); update(); }
void AppIconSquareButton::setCustomIcon(CustomIcon icon) { m_custom = std::move(icon); update(); }

// Differs from the base in one case: an untinted button with its own colour shows its icon in that
// colour. When inactive, the base's disabled foreground is kept.
AppTintedButton::Look AppIconSquareButton::look() const
{
    Look l = AppTintedButton::look();
    const TavroThemeContext t = theme();
    if (isActive())
        l.foreground = (m_tinted || m_color) ? AppPalette::softText(accent(), t.isDarkTheme()) : t.textSecondary();
    return l;
}

// Both sides come from m_side, so setButtonHeight() has no effect on this button's size hint.
QSize AppIconSquareButton::sizeHint() const
{
    const QMarginsF m = shadowMargins();
    return QSize(int(std::ceil(m_side + m.left() + m.right())), int(std::ceil(m_side + m.top() + m.bottom())));
}

std::optional<QColor> AppIconSquareButton::rippleColor() const
{
    return standardRippleColor();
}

void AppIconSquareButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DrawnLook l = drawnLook();
    paintFrame(painter, l);
    const QRectF box = boxRect();
    const QRectF iconRect(box.center().x() - 10, box.center().y() - 10, 20, 20);
    // The caller's function receives the animated foreground, so its icon changes colour in step
    // with the box. It draws on the same painter with no save and restore around it, so any state
    // it changes stays in force for the focus ring.
    if (m_custom)
        m_custom(painter, iconRect, 20, l.foreground);
    else
        paint::icon(painter, iconRect, m_icon, 20, l.foreground);
    paintFocusRing(painter, kRadius);
}

// AppFilterChip

AppFilterChip::AppFilterChip(const QString &label, QWidget *parent)
    : AppControl(parent), m_box(new BoxAnimation(this)), m_label(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip reacts even before an action is given: the hand pointer always.
    refreshInteraction();
}

// Selection changes colours but no width, so no new layout is needed.
void AppFilterChip::setSelected(bool selected) { m_selected = selected; update(); }
void AppFilterChip::setDotColor(std::optional<QColor> color) { m_dot = color; updateGeometry(); update(); }
void AppFilterChip::setIcon(const AppIcon &icon) { m_icon = icon; updateGeometry(); update(); }
void AppFilterChip::setCount(std::optional<int> count) { m_count = count; updateGeometry(); update(); }

AppFilterChip::Look AppFilterChip::look() const
{
    const TavroThemeContext t = theme();
    const QColor primary = t.colors().primary;
    const bool dark = t.isDarkTheme();
    Look l;
    if (m_selected) {
        l.background = AppPalette::softBg(primary, dark);
        // In the light theme the selected border is a fixed colour and does not follow a change of
        // the primary colour; the other selected colours do.
        l.border = dark ? withOpacity(primary, 0.5) : argb(0xFFC7CBFF);
        l.foreground = AppPalette::softText(primary, dark);
        l.pillBackground = withOpacity(primary, dark ? 0.3 : 0.14);
        l.pillText = l.foreground;
    } else {
        l.background = t.colors().surface;
        l.border = t.hairline();
        l.foreground = t.textSecondary();
        l.pillBackground = t.panelColorStrong();
        l.pillText = t.textMuted();
    }
    return l;
}

// Colours go in and come back by position, so a new one in Look has to be added in the same place
// in both lists.
AppFilterChip::Look AppFilterChip::drawnLook() const
{
    const Look target = look();
    const QList<QColor> c = m_box->drawn(
        {target.background, target.foreground, target.border, target.pillBackground, target.pillText});
    return {c[0], c[1], c[2], c[3], c[4]};
}

TextStyle AppFilterChip::labelStyle() const
{
    return theme().textStyles().labelLarge.withWeight(600).withSize(13);
}

TextStyle AppFilterChip::countStyle() const
{
    return theme().textStyles().labelSmall.withWeight(700).withSize(11);
}

qreal AppFilterChip::pillWidth() const
{
    // Only an unset count hides the pill; a count of 0 is shown. The width is the text plus 6 on
    // each side, at least 22: a text of 7 gives 19 and is raised to 22, a text of 21 gives 33.
    if (!m_count)
        return 0;
    return std::max<qreal>(22, paint::textWidth(countStyle(), QString::number(*m_count)) + 12);
}

// Adds the widths paintEvent() steps through, with 14 of padding on each side. A label of 60 with
// an icon and a pill of 22 needs 28 + 60 + 22 + 30 = 140, and one spare pixel makes 141;
// isElided() takes that pixel off again.
QSize AppFilterChip::sizeHint() const
{
    qreal w = 28 + paint::textWidth(labelStyle(), m_label);
    if (!m_icon.isNull())
        w += 16 + 6;
    else if (m_dot)
        w += 8 + 8;
    if (m_count)
        w += 8 + pillWidth();
    return QSize(int(std::ceil(w)) + 1, 44);
}

void AppFilterChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look l = drawnLook();
    const QRectF box = boxRect();
    paint::box(painter, box, 8, l.background, l.border, 1);
    if (isHovered())
        paintInk(painter, box, 8, withOpacity(theme().colors().primary, 0.05));
    qreal x = box.left() + 14;
    const qreal cy = box.center().y();
    // The icon wins when a dot is set too, the same choice sizeHint() makes.
    if (!m_icon.isNull()) {
        paint::icon(painter, QRectF(x, cy - 8, 16, 16), m_icon, 16, l.foreground);
        x += 16 + 6;
    } else if (m_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_dot);
        painter.drawEllipse(QRectF(x, cy - 4, 8, 8));
        x += 8 + 8;
    }
    const qreal labelWidth = paint::textWidth(labelStyle(), m_label);
    paint::textLine(painter, QRectF(x, box.top(), labelWidth + 1, box.height()),
                    labelStyle().withColor(l.foreground), m_label);
    // Advances by the measured width without the extra pixel given to the text rectangle, so the
    // pill sits where sizeHint() counted it.
    x += labelWidth;
    if (m_count) {
        const TextStyle cs = countStyle().withColor(l.pillText);
        // The pill is 4 taller than the text line and centred on the chip: a line height of 14
        // gives 18, starting 9 above the middle.
        const QRectF pill(x + 8, cy - (cs.lineHeight() + 4) / 2, pillWidth(), cs.lineHeight() + 4);
        paint::box(painter, pill, 6, l.pillBackground);
        paint::textLine(painter, pill, cs, QString::number(*m_count), Qt::AlignHCenter);
    }
    paintFocusRing(painter, 8);
}

} // namespace vorda
