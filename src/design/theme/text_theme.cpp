/*
 * Turns the design's text styles into Qt fonts, style-sheet text and line heights, and builds the
 * type scale. TextStyle::font() goes through makeFont and then adds spacing, slant and strike-out.
 * TextTheme::build fills its styles through one local helper, so they differ only in size, weight,
 * spacing and line height.
 */
#include "design/theme/text_theme.h"

#include <QFontMetricsF>

namespace vorda {

// Pixels become points at 72/96: 14 px gives 10.5 pt, which is 14 px again at 96 dpi.
QFont makeFont(const QString &family, qreal pixelSize, int weight)
{
    QFont font(family);
    // The requested family comes first; the others are fallbacks for when it is not installed.
    font.setFamilies({family, QStringLiteral("Inter"), QStringLiteral("sans-serif")});
    // QFont takes whole pixels only; a point size keeps fractional sizes such as 10.5
    // exact on the station's 96 dpi logical grid.
    font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont TextStyle::font() const
{
    QFont f = makeFont(family, size, weight);
    // When unset, the font keeps its default spacing; a set value is in pixels, not a percentage.
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    f.setItalic(italic);
    f.setStrikeOut(strikeOut);
    return f;
}

QString TextStyle::styleSheetFont() const
{
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
        .arg(family)
        .arg(size)
        .arg(weight);
}

qreal TextStyle::lineHeight() const
{
    // A 14 px style with height 1.43 gives 20.02 px.
    if (height)
        return size * *height;
    return QFontMetricsF(font()).height();
}

namespace {

// Family, italic and strike-out keep the defaults of TextStyle.
TextStyle style(qreal size, int weight, std::optional<qreal> spacing, qreal height, const QColor &color)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = spacing;
    s.height = height;
    s.color = color;
    return s;
}

} // namespace

TextTheme TextTheme::build(const QColor &color)
{
    TextTheme t;
    t.displayLarge = style(57, 600, -0.25, 1.12, color);
    t.displayMedium = style(45, 600, std::nullopt, 1.16, color);
    t.displaySmall = style(36, 600, std::nullopt, 1.22, color);
    t.headlineLarge = style(32, 600, -0.5, 1.25, color);
    t.headlineMedium = style(28, 600, std::nullopt, 1.29, color);
    t.headlineSmall = style(24, 600, std::nullopt, 1.33, color);
    t.titleLarge = style(22, 600, std::nullopt, 1.27, color);
    t.titleMedium = style(16, 600, 0.15, 1.5, color);
    t.titleSmall = style(14, 600, 0.1, 1.43, color);
    t.bodyLarge = style(16, 400, 0.25, 1.5, color);
    t.bodyMedium = style(14, 400, 0.2, 1.43, color);
    t.bodySmall = style(12, 400, 0.3, 1.33, color);
    t.labelLarge = style(14, 600, 0.1, 1.43, color);
    t.labelMedium = style(12, 600, 0.4, 1.33, color);
    t.labelSmall = style(11, 600, 0.4, 1.45, color);
    return t;
}

} // namespace vorda
