/*
 * Draws one icon in a colour that a stored function picks from the current theme at each paint;
 * the shorter constructor passes the muted text colour to the fuller one.
 */
#include "design/atoms/themed_icon.h"

#include <QPainter>

#include <cmath>

namespace vorda {

ThemedIcon::ThemedIcon(AppIcon icon, qreal size, QWidget *parent)
    : ThemedIcon(std::move(icon), size, [](const TavroThemeContext &t) { return t.textMuted(); }, parent)
{
}

ThemedIcon::ThemedIcon(AppIcon icon, qreal size, ColorFunction color, QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_size(size)
    , m_color(std::move(color))
{
    // Rounded up so a fractional size is not cut: 17.5 gives an 18 by 18 widget.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followThemeChanges(this);
}

void ThemedIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint::icon(painter, QRectF(rect()), m_icon, m_size, m_color(TavroThemeContext::of(this)));
}

} // namespace vorda
