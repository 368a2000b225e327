/*
 * Draws a settings switch as a row with title, subtitle and switch, and groups such rows in a
 * framed tile. A press reports the opposite value through the callback, and the drawing changes
 * only once setValue is called. A tile takes over the tiles nested in it: it becomes their parent,
 * removes their frame and margins, and marks their rows as nested, which makes those shorter and
 * indented. The outer tile paints the surface, the dividers and the border behind its child rows.
 */
#include "app/modules/configuration/config_switch_tile.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {
constexpr int kRowHeight = 60;
constexpr int kCompactRowHeight = 52;
constexpr qreal kRadius = 10;
constexpr qreal kPaddingH = 14;
constexpr qreal kArrowWidth = 26;
constexpr qreal kSwitchWidth = 40;
constexpr qreal kSwitchHeight = 22;
constexpr qreal kGap = 12;

// Up to maxLines lines of text wrapped into width, the last one elided.
void paintWrapped(QPainter &painter, const QRectF &rect, const TextStyle &style,
                  const QString &text, int maxLines)
{
    // Only the left, top and width of `rect` are used; its height does not limit the text,
    // `maxLines` does.
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal y = rect.top();
    int lines = 0;
    painter.setFont(font);
    painter.setPen(style.color);
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's start and length are read, because setting it is
        // what decides where the text breaks.
        line.setLineWidth(rect.width());
        ++lines;
        QString piece = text.mid(line.textStart(), line.textLength());
        // True on the last permitted line when text is still left over. That line then takes the
        // whole remainder, not just its wrapped part, so the ellipsis shows that something was
        // cut.
        const bool last = lines == maxLines && line.textStart() + line.textLength() < text.size();
        if (last)
            piece = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight,
                                       rect.width());
        painter.drawText(QPointF(rect.left(), y + metrics.ascent()), piece.trimmed());
        y += metrics.height();
    }
    layout.endLayout();
}
} // namespace

ConfigSwitchRow::ConfigSwitchRow(QString title, QString subtitle, bool value,
                                 std::function<void(bool)> onChanged, bool compact,
                                 QWidget *parent)
    : AppControl(parent)
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_compact(compact)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
    // The new value is passed on but not stored, so a caller that refuses the change just leaves
    // setValue uncalled and the switch stays as it was.
    setOnPressed([this] {
        if (m_onChanged)
            m_onChanged(!m_value);
    });
    refreshInteraction();
}

// Does not call the change action, so it can be used from inside that action without looping.
void ConfigSwitchRow::setValue(bool value)
{
    if (m_value == value)
        return;
    m_value = value;
    update();
}

void ConfigSwitchRow::setNested(bool nested)
{
    if (m_nested == nested)
        return;
    m_nested = nested;
    // Nesting can change the row height from 60 to 52, and the vertical size policy is fixed, so
    // the layout has to ask for the hint again.
    updateGeometry();
    update();
}

int ConfigSwitchRow::rowHeight() const
{
    return m_compact || m_nested ? kCompactRowHeight : kRowHeight;
}

QSize ConfigSwitchRow::sizeHint() const
{
    return QSize(360, rowHeight());
}

QSize ConfigSwitchRow::minimumSizeHint() const
{
    // 14 + 14 + 40 + 80 = 148 wide. Of the 80, 12 go to the gap before the switch and 68 are left
    // for the text of a row that is not nested.
    return QSize(int(2 * kPaddingH + kSwitchWidth + 80), rowHeight());
}

QRectF ConfigSwitchRow::switchRect() const
{
    const QRectF r = rect();
    return QRectF(r.right() - kPaddingH - kSwitchWidth, r.center().y() - kSwitchHeight / 2,
                  kSwitchWidth, kSwitchHeight);
}

void ConfigSwitchRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = theme();
    const QRectF r = rect();

    // Painted first, so the hover tint lies under the text and the switch.
    if (isHovered())
        painter.fillRect(r, withOpacity(t.colors().onSurface, 0.03));

    qreal left = r.left() + kPaddingH;
    if (m_nested) {
        // The arrow gets 20 of the 26 reserved and the other 6 separate it from the text, which
        // then starts at 40 instead of 14.
        paint::icon(painter, QRectF(left, r.top(), kArrowWidth - 6, r.height()),
                    AppIcon{QStringLiteral("subdirectory_arrow_right")}, 18, t.textMuted());
        left += kArrowWidth;
    }

    const QRectF sw = switchRect();
    // Never negative, even when the row is squeezed below its minimum width.
    const qreal textWidth = std::max<qreal>(0, sw.left() - kGap - left);
    const TextStyle titleStyle =
        t.textStyles().titleSmall.withSize(13).withWeight(600).withColor(t.colors().onSurface);
    const TextStyle subtitleStyle = t.textStyles().bodySmall.withColor(t.textMuted());
    const qreal titleHeight = QFontMetricsF(titleStyle.font()).height();
    const QFontMetricsF subMetrics(subtitleStyle.font());
    // The number of lines is settled before painting because the block is centred by its height.
    // With a title of 16 and two subtitle lines of 14 the block is 16 + 28 + 2 = 46 high, so in a
    // row of 60 it starts at 7.
    const int subLines = m_subtitle.isEmpty()
        ? 0
        : (subMetrics.horizontalAdvance(m_subtitle) > textWidth ? 2 : 1);
    const qreal blockHeight = titleHeight + subLines * subMetrics.height() + (subLines ? 2 : 0);
    const qreal top = r.center().y() - blockHeight / 2;
    paint::textLine(painter, QRectF(left, top, textWidth, titleHeight), titleStyle, m_title);
    if (subLines)
        paintWrapped(painter, QRectF(left, top + titleHeight + 2, textWidth, subMetrics.height() * 2),
                     subtitleStyle, m_subtitle, 2);

    // The switch, in the theme's switch look.
    paint::switchControl(painter, sw, m_value, t);

    if (hasFocus())
        paintFocusRing(painter, 6);
}

// The nested tiles must not be null. They become children of this tile, which deletes them with
// itself.
ConfigSwitchTile::ConfigSwitchTile(const QString &title, const QString &subtitle, bool value,
                                   std::function<void(bool)> onChanged, bool compact,
                                   const QList<ConfigSwitchTile *> &nested, QWidget *parent)
    : QWidget(parent)
    , m_row(new ConfigSwitchRow(title, subtitle, value, std::move(onChanged), compact, this))
    , m_nested(nested)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followThemeChanges(this);
    auto *layout = new QVBoxLayout(this);
    // One pixel is kept free on each side so the rows do not cover the border that paintEvent
    // draws there.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_row);
    for (ConfigSwitchTile *tile : m_nested) {
        // Drawn by paintEvent, so it follows the theme.
        auto *divider = new QWidget(this);
        divider->setObjectName(QStringLiteral("configSwitchDivider"));
        divider->setFixedHeight(1);
        m_dividers.append(divider);
        layout->addWidget(divider);
        // A nested tile shows its own row only, without a frame of its own.
        tile->setParent(this);
        tile->m_framed = false;
        tile->layout()->setContentsMargins(0, 0, 0, 0);
        tile->m_row->setNested(true);
        layout->addWidget(tile);
    }
}

void ConfigSwitchTile::paintEvent(QPaintEvent *)
{
    if (!m_framed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainterPath path;
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the straight edges
    // sharp under antialiasing.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, t.colors().surface);
    // Divider geometry is in this tile's coordinates, so it can be filled directly. It has to
    // follow the surface fill, which would otherwise hide the lines.
    for (const QWidget *divider : std::as_const(m_dividers))
        painter.fillRect(divider->geometry(), t.hairline());
    painter.setPen(QPen(t.hairline(), 1));
    painter.drawPath(path);
}

} // namespace vorda
