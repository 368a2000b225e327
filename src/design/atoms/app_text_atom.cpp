/*
 * Draws one line of text in a style computed afresh from the theme at every use, so nothing about
 * the look is cached. Size hints, the elision test and painting all go through effectiveStyle(),
 * which keeps measuring and drawing in agreement.
 */
#include "design/atoms/app_text_atom.h"

#include "design/atoms/app_control.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vorda {

AppTextAtom::AppTextAtom(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followThemeChanges(this);
}

void AppTextAtom::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

// An empty function restores bodyMedium. The font may change with the style, so the layout is
// asked to measure again; setColor() only needs a repaint.
void AppTextAtom::setStyle(ThemedTextStyle style)
{
    m_style = std::move(style);
    updateGeometry();
    update();
}

void AppTextAtom::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

TextStyle AppTextAtom::effectiveStyle() const
{
    const TavroThemeContext theme = TavroThemeContext::of(this);
    TextStyle style = m_style ? m_style(theme) : theme.textStyles().bodyMedium;
    if (m_color)
        style.color = *m_color;
    // A style without a colour takes the theme's text colour where the atom sits.
    if (!style.color.isValid())
        style.color = theme.colors().onSurface;
    return style;
}

bool AppTextAtom::isElided() const
{
    return paint::elides(effectiveStyle(), m_text, width());
}

// Rounded up plus one spare pixel, so that a fractional width does not cut the text at its own
// preferred size.
QSize AppTextAtom::sizeHint() const
{
    const TextStyle style = effectiveStyle();
    return QSize(static_cast<int>(std::ceil(paint::textWidth(style, m_text))) + 1,
                 static_cast<int>(std::ceil(style.lineHeight())));
}

// Zero width lets a layout squeeze the text into an ellipsis.
QSize AppTextAtom::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void AppTextAtom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint::textLine(painter, rect(), effectiveStyle(), m_text,
                    layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

} // namespace vorda
