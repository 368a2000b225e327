/*
 * Wraps text into lines, elides the last permitted one and paints the result in a style resolved
 * from the theme. Painting, heightForWidth and isElided take their lines from cachedLines, so
 * measured height and drawn text agree. The setters need not clear the cache, because the text,
 * line limit, width and font are its key; they just ask for a new layout or repaint.
 */
#include "design/molecules/themed_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vorda {

ThemedText::ThemedText(const QString &text, StyleFunction style, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Clicks pass through to the widget below, so a label does not block its clickable parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followThemeChanges(this);
}

void ThemedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ThemedText::setStyleFunction(StyleFunction style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

void ThemedText::setMaxLines(int lines)
{
    m_maxLines = qMax(0, lines);
    updateGeometry();
    update();
}

void ThemedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment moves the lines without changing their size, so no new layout is needed.
    update();
}

void ThemedText::setMinimumTextWidth(int width)
{
    m_minimumTextWidth = qMax(0, width);
    updateGeometry();
}

TextStyle ThemedText::style() const
{
    // Resolved on each call, so a theme change needs no stored style to be renewed.
    const TavroThemeContext theme = TavroThemeContext::of(this);
    return m_style ? m_style(theme) : theme.textStyles().bodyMedium;
}

qreal ThemedText::lineHeight() const
{
    return style().lineHeight();
}

QStringList ThemedText::linesFor(qreal width) const
{
    return cachedLines(width).lines;
}

bool ThemedText::isElided() const
{
    return cachedLines(width()).elided;
}

const ThemedText::LineCache &ThemedText::cachedLines(qreal width) const
{
    // The colour is left out of the key because it does not affect wrapping. The returned
    // reference holds until a call with another key replaces the single entry.
    const QFont font = style().font();
    // Laid out once per width, text and font: every paint and every height question of the
    // layouts asks for the same lines again.
    if (m_lines && m_lines->width == width && m_lines->maxLines == m_maxLines && m_lines->text == m_text
        && m_lines->font == font)
        return *m_lines;
    bool elided = false;
    QStringList lines = layoutLines(width, font, &elided);
    m_lines = LineCache{width, m_maxLines, m_text, font, lines, elided};
    return *m_lines;
}

QStringList ThemedText::layoutLines(qreal width, const QFont &font, bool *elided) const
{
    QStringList lines;
    if (m_text.isEmpty())
        return lines;
    const QFontMetricsF metrics(font);
    width = qMax<qreal>(width, 1);
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs[p];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            any = true;
            // With a limit of 2, this is reached once one line is stored.
            if (m_maxLines > 0 && lines.size() == m_maxLines - 1) {
                // The last line allowed takes the rest of the text, elided.
                QString rest = paragraph.mid(line.textStart());
                for (int q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                const bool more = line.textStart() + line.textLength() < paragraph.size()
                                  || p + 1 < paragraphs.size();
                QString shown = rest;
                // Text may remain and still fit: "a" and "b" on two lines with a limit of 1 become
                // "a b", which is returned whole and not counted as elided.
                if (more || metrics.horizontalAdvance(rest) > width)
                    shown = metrics.elidedText(rest, Qt::ElideRight, width + 0.5);
                if (elided)
                    *elided = shown != rest;
                lines << shown;
                layout.endLayout();
                return lines;
            }
            // The space at a wrap would otherwise shift centred or right-aligned lines.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // A blank paragraph must keep its line, or the text below would move up.
        if (!any)
            lines << QString();
    }
    return lines;
}

int ThemedText::heightForWidth(int width) const
{
    // Empty text still takes the height of one line, so a label does not collapse until it is
    // filled.
    const int count = qMax<int>(1, int(linesFor(width).size()));
    return int(std::ceil(count * lineHeight()));
}

QSize ThemedText::sizeHint() const
{
    const QFontMetricsF metrics(style().font());
    qreal natural = 0;
    for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
        natural = qMax(natural, metrics.horizontalAdvance(paragraph));
    // Rounded up with a pixel to spare, so that rounding does not wrap text shown at its natural
    // width.
    const int w = int(std::ceil(natural)) + 1;
    return QSize(w, heightForWidth(w));
}

QSize ThemedText::minimumSizeHint() const
{
    const int w = qMin(m_minimumTextWidth, sizeHint().width());
    return QSize(w, int(std::ceil(lineHeight())));
}

void ThemedText::paintEvent(QPaintEvent *)
{
    const TextStyle s = style();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(s.font());
    painter.setPen(s.color);
    const QStringList lines = linesFor(width());
    const qreal lh = lineHeight();
    const qreal total = lines.size() * lh;
    qreal y = 0;
    // Lines taller than the widget give a negative y, so the overflow is shared between top and
    // bottom.
    if (m_alignment & Qt::AlignVCenter)
        y = (height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = height() - total;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : lines) {
        painter.drawText(QRectF(0, y, width(), lh),
                         int((horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter)
                             | Qt::TextSingleLine,
                         line);
        y += lh;
    }
}

ThemedText *lineText(const QString &text, ThemedText::StyleFunction style, QWidget *parent)
{
    return linesText(text, std::move(style), 1, parent);
}

ThemedText *linesText(const QString &text, ThemedText::StyleFunction style, int maxLines, QWidget *parent)
{
    auto *label = new ThemedText(text, std::move(style), parent);
    label->setMaxLines(maxLines);
    // Replaces the default minimum of 40, which would stop a bar from squeezing the label further.
    label->setMinimumTextWidth(1);
    return label;
}

} // namespace vorda
