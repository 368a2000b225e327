#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace vorda {

// One text style of the design: sizes and spacing in logical pixels, line height as a
// multiple of the size.
struct TextStyle
{
    QString family = QStringLiteral("Inter");
    qreal size = 14;
    int weight = 400;
    std::optional<qreal> letterSpacing;
    std::optional<qreal> height;
    QColor color;
    bool italic = false;
    // Struck through, as a cancelled line of a sale reads.
    bool strikeOut = false;

    TextStyle withSize(qreal value) const { TextStyle s = *this; s.size = value; return s; }
    TextStyle withWeight(int value) const { TextStyle s = *this; s.weight = value; return s; }
    TextStyle withColor(const QColor &value) const { TextStyle s = *this; s.color = value; return s; }
    TextStyle withFamily(const QString &value) const { TextStyle s = *this; s.family = value; return s; }
    TextStyle withLetterSpacing(qreal value) const { TextStyle s = *this; s.letterSpacing = value; return s; }
    TextStyle withHeight(qreal value) const { TextStyle s = *this; s.height = value; return s; }
    TextStyle withItalic(bool value = true) const { TextStyle s = *this; s.italic = value; return s; }
    TextStyle withStrikeOut(bool value = true) const { TextStyle s = *this; s.strikeOut = value; return s; }

    // The font to draw with; the size is given in logical pixels.
    QFont font() const;
    // The family, size and weight as style-sheet declarations. A style sheet that names a
    // font wins over setFont, so a widget that draws its own text in a style must state it
    // in its own sheet; letter spacing has no declaration and stays with setFont.
    QString styleSheetFont() const;
    // Height of one line in logical pixels (the font's own when no line height is set).
    qreal lineHeight() const;
};

// The fifteen styles of the station's type scale.
struct TextTheme
{
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    // The type scale with every style in the given colour.
    static TextTheme build(const QColor &color);
};

// A font of the given family in logical pixels, weight as 100..900.
QFont makeFont(const QString &family, qreal pixelSize, int weight);

} // namespace vorda
