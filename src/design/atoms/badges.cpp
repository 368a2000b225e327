/*
 * Draws the small pieces that other screens are built from: dots, status pills, icon tiles,
 * keycaps, hint lines and notice boxes. A setter stores its value, has the layout ask for the size
 * again when that depends on the value, and schedules a repaint. Size hints and paint code repeat
 * the same paddings and fonts, so the two must change together or text gets cut. Theme colours are
 * worked out while painting, except for the label and icon inside AppCallout, which hold copies
 * that applyLook() refreshes.
 */
#include "design/atoms/badges.h"

#include "design/theme/app_palette.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace vorda {

namespace {

// Rounds both sides up, because a fractional text width cut down to an int would leave the text
// short of room: 40.3 by 13.2 becomes 41 by 14.
QSize ceilSize(qreal w, qreal h)
{
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// A small widget that draws one icon; the owner sets its colour.
class IconView : public QWidget
{
public:
    // Mouse events pass through to the widget beneath, so the icon does not swallow clicks on its
    // owner. The public fields repaint nothing by themselves: whoever changes them also calls
    // update(), and updateGeometry() after a new size.
    IconView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    AppIcon icon;
    qreal size = 18;
    QColor color;
    QSize sizeHint() const override { return ceilSize(size, size); }
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paint::icon(p, rect(), icon, size, color);
    }
};

} // namespace

// GlowDot
GlowDot::GlowDot(const QColor &color, qreal size, QWidget *parent) : QWidget(parent), m_color(color), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
void GlowDot::setColor(const QColor &color) { m_color = color; update(); }
QSize GlowDot::sizeHint() const { return ceilSize(m_size, m_size); }
void GlowDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(0, 0, m_size, m_size));
}

// StatusBadge
StatusBadge::StatusBadge(const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followThemeChanges(this);
}
// Label, icon, compact and dot all enter sizeHint(), so their setters call updateGeometry();
// colour and solid leave the size alone and only repaint.
void StatusBadge::setLabel(const QString &label) { m_label = label; updateGeometry(); update(); }
void StatusBadge::setColor(const QColor &color) { m_color = color; update(); }
void StatusBadge::setIcon(const AppIcon &icon) { m_icon = icon; updateGeometry(); update(); }
void StatusBadge::setCompact(bool compact) { m_compact = compact; updateGeometry(); update(); }
void StatusBadge::setSolid(bool solid) { m_solid = solid; update(); }
void StatusBadge::setDot(bool dot) { m_dot = dot; updateGeometry(); update(); }

QColor StatusBadge::background() const
{
    return m_solid ? m_color : AppPalette::softBg(m_color, TavroThemeContext::of(this).isDarkTheme());
}

// Solid text is white whatever the hue or theme. Otherwise the text must use the same hue and dark
// flag as background(), since the two are chosen as a pair.
QColor StatusBadge::foreground() const
{
    return m_solid ? QColor(Qt::white) : AppPalette::softText(m_color, TavroThemeContext::of(this).isDarkTheme());
}

TextStyle StatusBadge::labelStyle() const
{
    return TavroThemeContext::of(this).textStyles().labelSmall.withWeight(700)
        .withSize(m_compact ? 10.5 : 11).withLetterSpacing(0.2).withHeight(1.2).withColor(foreground());
}

QSize StatusBadge::sizeHint() const
{
    const qreal padH = m_compact ? 7 : 8, padV = m_compact ? 3 : 4;
    // With an icon and a 40.3 wide label, the normal size gives 16 for both paddings, 40.3 for the
    // text and 13 + 5 for the icon and its gap, 74.3 in all. The spare pixel added at the end
    // makes 75.3, rounded up to 76.
    qreal w = 2 * padH + paint::textWidth(labelStyle(), m_label);
    if (showsIcon())
        w += (m_compact ? 12 : 13) + 5;
    else if (showsDot())
        w += 6 + 6;
    // The dot is left out of the height because it is only 6 high; an icon can be taller than the
    // text line and then decides.
    const qreal h = 2 * padV + std::max<qreal>(labelStyle().lineHeight(), showsIcon() ? (m_compact ? 12 : 13) : 0);
    return ceilSize(w + 1, h);
}

// Walks the same offsets as paintEvent() and tests the same remaining width, so the answer matches
// what is drawn. In a pill 76 wide with an icon, 76 - 26 - 8 + 1 = 43 is left for the label.
bool StatusBadge::isElided() const
{
    const qreal padH = m_compact ? 7 : 8;
    qreal x = padH;
    if (showsIcon())
        x += (m_compact ? 12 : 13) + 5;
    else if (showsDot())
        x += 6 + 6;
    return paint::elides(labelStyle(), m_label, width() - x - padH + 1);
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, rect(), 6, background());
    const qreal padH = m_compact ? 7 : 8;
    qreal x = padH;
    const QColor fg = foreground();
    const qreal cy = height() / 2.0;
    if (showsIcon()) {
        const qreal s = m_compact ? 12 : 13;
        paint::icon(p, QRectF(x, cy - s / 2, s, s), m_icon, s, fg);
        x += s + 5;
    } else if (showsDot()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fg);
        // The dot is 6 across, so starting 3 above the middle centres it; the advance below adds a
        // gap of 6, as sizeHint() counts.
        p.drawEllipse(QRectF(x, cy - 3, 6, 6));
        x += 6 + 6;
    }
    paint::textLine(p, QRectF(x, 0, width() - x - padH + 1, height()), labelStyle(), m_label);
}

// TintedIconTile
TintedIconTile::TintedIconTile(const AppIcon &icon, QWidget *parent) : QWidget(parent), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followThemeChanges(this);
}
void TintedIconTile::setColor(std::optional<QColor> color) { m_color = color; update(); }
void TintedIconTile::setIconSize(qreal size) { m_iconSize = size; updateGeometry(); update(); }
void TintedIconTile::setInset(qreal inset) { m_inset = inset; updateGeometry(); update(); }
void TintedIconTile::setRadius(qreal radius) { m_radius = radius; update(); }
void TintedIconTile::setSolid(bool solid) { m_solid = solid; update(); }
// A set function takes precedence over the icon given to the constructor, and an empty one brings
// that icon back. The size stays tied to the icon size and inset, so no new layout is needed.
void TintedIconTile::setCustomIcon(CustomIcon icon) { m_custom = std::move(icon); update(); }

// Solid is tested first: it takes the set colour, or the theme's primary when there is none. A
// colour without solid gives the soft tint, and neither gives the neutral panel colour.
// foreground() tests in the same order, which keeps the pairs matched.
QColor TintedIconTile::background() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    if (m_solid)
        return m_color.value_or(t.colors().primary);
    if (m_color)
        return AppPalette::softBg(*m_color, t.isDarkTheme());
    return t.panelColorStrong();
}

QColor TintedIconTile::foreground() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    if (m_solid)
        return Qt::white;
    if (m_color)
        return AppPalette::softText(*m_color, t.isDarkTheme());
    return t.textSecondary();
}

QSize TintedIconTile::sizeHint() const
{
    return ceilSize(m_iconSize + 2 * m_inset, m_iconSize + 2 * m_inset);
}

void TintedIconTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, rect(), m_radius, background());
    // If the layout stretches the tile, this area grows but the icon size does not, so both are
    // passed on separately.
    const QRectF inner = QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    if (m_custom)
        m_custom(p, inner, m_iconSize, foreground());
    else
        paint::icon(p, inner, m_icon, m_iconSize, foreground());
}

// KeyBadge
KeyBadge::KeyBadge(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followThemeChanges(this);
}
void KeyBadge::setLabel(const QString &label) { m_label = label; updateGeometry(); update(); }
void KeyBadge::setOnDark(bool onDark) { m_onDark = onDark; update(); }
void KeyBadge::setColor(std::optional<QColor> color) { m_color = color; update(); }
void KeyBadge::setFontSize(qreal size) { m_fontSize = size; updateGeometry(); update(); }

// On a dark ground the passed colour is ignored: fill and border are white at alpha 0x33, 51 of
// 255 or 20 percent, under opaque white text. Otherwise the colour replaces only the muted text,
// never the box.
KeyBadge::Look KeyBadge::look(const TavroThemeContext &theme, bool onDark, std::optional<QColor> color)
{
    if (onDark)
        return {argb(0x33FFFFFF), argb(0x33FFFFFF), argb(0xFFFFFFFF)};
    return {theme.panelColorStrong(), theme.hairline(), color.value_or(theme.textMuted())};
}

TextStyle KeyBadge::textStyle(qreal fontSize)
{
    TextStyle s;
    s.family = QStringLiteral("monospace");
    s.size = fontSize;
    s.weight = 600;
    s.letterSpacing = 0.2;
    s.height = 1.2;
    return s;
}

// Static, so a caller can reserve room for a badge it draws with paintAt() without making a
// widget. A label that advances 20 gives a box 32 wide: 5 of padding and 1 of border on either
// side.
QSizeF KeyBadge::measure(const QString &label, qreal fontSize)
{
    const TextStyle s = textStyle(fontSize);
    QFont f = s.font();
    // This family list must equal the one in paintAt(); with another fallback font the drawn text
    // could be wider than the box measured here.
    f.setFamilies({QStringLiteral("monospace"), QStringLiteral("Consolas"), QStringLiteral("Menlo"),
                   QStringLiteral("Courier New")});
    return QSizeF(QFontMetricsF(f).horizontalAdvance(label) + 10 + 2, s.lineHeight() + 4 + 2);
}

void KeyBadge::paintAt(QPainter &painter, const QPointF &topLeft, const QString &label, qreal fontSize,
                       const Look &look)
{
    const QRectF r(topLeft, measure(label, fontSize));
    paint::box(painter, r, 5, look.background, look.border, 1);
    TextStyle s = textStyle(fontSize).withColor(look.text);
    QFont f = s.font();
    f.setFamilies({QStringLiteral("monospace"), QStringLiteral("Consolas"), QStringLiteral("Menlo"),
                   QStringLiteral("Courier New")});
    // The painter belongs to the caller, so its font and pen are put back after the text is drawn.
    painter.save();
    painter.setFont(f);
    painter.setPen(look.text);
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

QSize KeyBadge::sizeHint() const
{
    const QSizeF s = measure(m_label, m_fontSize);
    return ceilSize(s.width(), s.height());
}

void KeyBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintAt(p, QPointF(0, 0), m_label, m_fontSize, look(TavroThemeContext::of(this), m_onDark, m_color));
}

// KeycapHint
KeycapHint::KeycapHint(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followThemeChanges(this);
}

TextStyle KeycapHint::style() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return t.textStyles().labelSmall.withWeight(600).withFamily(QStringLiteral("monospace")).withColor(t.textSecondary());
}

QSize KeycapHint::sizeHint() const
{
    // The shadow falls outside the keycap but must stay inside the widget, which clips it, so its
    // extent is added here and taken off again in paintEvent() to find the box.
    const QMarginsF m = AppShadows::extent(AppShadows::raisedLight());
    return ceilSize(paint::textWidth(style(), m_label) + 16 + 2 + m.left() + m.right(),
                    style().lineHeight() + 8 + 2 + m.top() + m.bottom());
}

void KeycapHint::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(AppShadows::extent(AppShadows::raisedLight()));
    AppShadows::paint(p, box, 6, AppShadows::raisedLight());
    paint::box(p, box, 6, t.colors().surface, t.strongLine());
    paint::textLine(p, box, style(), m_label, Qt::AlignHCenter);
}

// ShortcutHintText
ShortcutHintText::ShortcutHintText(const QString &text, Qt::Alignment align, QWidget *parent)
    : QWidget(parent), m_text(text), m_align(align)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets a layout ask heightForWidth(), so a narrower hint gets the height for its extra lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followThemeChanges(this);
}
void ShortcutHintText::setText(const QString &text) { m_text = text; updateGeometry(); update(); }

TextStyle ShortcutHintText::style() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return t.textStyles().bodySmall.withWeight(500).withSize(12).withColor(t.textMuted());
}

namespace {
// The parts of a hint and the separators between them ("   •   ").
struct HintParts
{
    QStringList parts;
    QStringList separators;
};

// Returns one more part than separators: separators[i] stands between parts[i] and parts[i + 1].
// Separators keep their own spacing, so joining everything gives the text back. A text without a
// bullet, even an empty one, comes back as a single part.
HintParts splitHint(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("\\s*\u2022\\s*"));
    HintParts out;
    qsizetype from = 0;
    auto it = separator.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.parts << text.mid(from, m.capturedStart() - from);
        out.separators << m.captured();
        from = m.capturedEnd();
    }
    out.parts << text.mid(from);
    return out;
}
} // namespace

QStringList ShortcutHintText::linesFor(qreal width) const
{
    const TextStyle s = style();
    const HintParts hint = splitHint(m_text);
    QStringList lines;
    QString line;
    // Fills lines greedily. With parts 60, 50 and 70 wide, separators of 10 and a width of 130,
    // the first two join at 120; adding the third would make 200, so it starts a second line and
    // the separator before it is dropped.
    for (int i = 0; i < hint.parts.size(); ++i) {
        const QString &part = hint.parts[i];
        // The line is empty at i = 0, so separators[i - 1] is not read with a negative index.
        const QString joined = line.isEmpty() ? part : line + hint.separators[i - 1] + part;
        if (line.isEmpty() || paint::textWidth(s, joined) <= width) {
            line = joined;
        } else {
            lines << line;
            line = part;
        }
    }
    // Added even when empty, so the result has at least one line and the height does not fall to
    // zero.
    lines << line;
    // A part wider than the whole width is cut with an ellipsis.
    const QFontMetricsF metrics(s.font());
    for (QString &l : lines) {
        if (paint::textWidth(s, l) > width)
            l = metrics.elidedText(l, Qt::ElideRight, std::max<qreal>(0, width));
    }
    return lines;
}

int ShortcutHintText::heightForWidth(int width) const
{
    return int(std::ceil(linesFor(width).size() * style().lineHeight()));
}

QSize ShortcutHintText::sizeHint() const
{
    return ceilSize(paint::textWidth(style(), m_text) + 1, style().lineHeight());
}

QSize ShortcutHintText::minimumSizeHint() const
{
    // The widest part fits whole; the parts go on lines of their own below it.
    qreal widest = 0;
    for (const QString &part : splitHint(m_text).parts)
        widest = std::max(widest, paint::textWidth(style(), part));
    // The height covers one line only; what wrapping adds comes from heightForWidth().
    return ceilSize(widest + 1, style().lineHeight());
}

void ShortcutHintText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QStringList lines = shownLines();
    const qreal lineHeight = style().lineHeight();
    // Centres the block of lines: two lines of 16 in a height of 40 start at 4.
    const qreal top = (height() - lines.size() * lineHeight) / 2;
    for (int i = 0; i < lines.size(); ++i)
        paint::textLine(p, QRectF(0, top + i * lineHeight, width(), lineHeight), style(), lines[i], m_align);
}

// AppCallout
AppCallout::AppCallout(const QColor &color, const AppIcon &icon, const QString &text, QWidget *parent)
    : QWidget(parent), m_color(color), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_row = new QHBoxLayout(this);
    auto *iconView = new IconView(this);
    iconView->icon = icon;
    m_iconView = iconView;
    m_label = new QLabel(text, this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addWidget(m_iconView, 0, Qt::AlignTop);
    m_row->addWidget(m_label, 1);
    // The label's palette and the icon's colour are copies, so a repaint alone would keep the old
    // theme's colours. Passing this as context ends the connection with the callout.
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, [this] { applyLook(); });
    applyLook();
}

void AppCallout::setText(const QString &text) { m_label->setText(text); }

// Swaps the message for a widget, which the layout makes a child of the callout; null brings the
// message back. The previous content is deleted once control returns to the event loop, so hand in
// a different widget each time.
void AppCallout::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_label->setVisible(!content);
    // Index 0 is the icon and 1 the label, which keeps its place while hidden, so 2 puts the
    // content ahead of a trailing control.
    if (content)
        m_row->insertWidget(2, content, 1);
}

void AppCallout::setTrailing(QWidget *trailing)
{
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing)
        m_row->addWidget(trailing, 0, Qt::AlignVCenter);
    applyLook();
}

void AppCallout::setCompact(bool compact) { m_compact = compact; applyLook(); }
void AppCallout::setNeutral(bool neutral) { m_neutral = neutral; applyLook(); }

QColor AppCallout::background() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return m_neutral ? t.panelColor() : AppPalette::softBg(m_color, t.isDarkTheme());
}

QColor AppCallout::borderColor() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return m_neutral ? t.hairline() : withOpacity(m_color, t.isDarkTheme() ? 0.35 : 0.25);
}

QColor AppCallout::foreground() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return m_neutral ? t.textSecondary() : AppPalette::softText(m_color, t.isDarkTheme());
}

// Pushes the current flags and theme into the row, icon and label. It needs all three to exist, so
// the constructor calls it last.
void AppCallout::applyLook()
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    m_row->setContentsMargins(m_compact ? 12 : 16, m_compact ? 8 : 12, m_compact ? 12 : 16, m_compact ? 8 : 12);
    m_row->setSpacing(m_compact ? 8 : 10);
    auto *iconView = static_cast<IconView *>(m_iconView);
    iconView->size = m_compact ? 16 : 18;
    iconView->color = foreground();
    iconView->updateGeometry();
    // Must follow the new icon size above, since sizeHint() is computed from it.
    iconView->setFixedSize(iconView->sizeHint());
    const TextStyle s = t.textStyles().bodySmall.withWeight(500).withSize(m_compact ? 12 : 13);
    m_label->setFont(s.font());
    // Starts from the label's own palette so that only the text colour changes.
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, foreground());
    m_label->setPalette(p);
    update();
    iconView->update();
}

void AppCallout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, rect(), 10, background(), borderColor(), 1);
}

} // namespace vorda
