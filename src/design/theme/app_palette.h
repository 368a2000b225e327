#pragma once

#include <QColor>

namespace vorda {

// Hue, saturation and lightness in double precision, so derived tints are exact and the
// same on every machine (QColor's HSL keeps 16 bits per channel).
struct HslColor
{
    double alpha = 1;      // 0..1
    double hue = 0;        // 0..360
    double saturation = 0; // 0..1
    double lightness = 0;  // 0..1

    static HslColor fromColor(const QColor &color);
    QColor toColor() const;
};

// The status hues and their soft text/background pair.
class AppPalette
{
public:
    // Each hue as a value (for constants and colour tables) and as a colour.
    static constexpr QRgb kSuccess = 0xFF16A34A;
    static QColor success() { return QColor::fromRgba(kSuccess); }
    static constexpr QRgb kDanger = 0xFFDC2626;
    static QColor danger() { return QColor::fromRgba(kDanger); }
    static constexpr QRgb kWarning = 0xFFD97706;
    static QColor warning() { return QColor::fromRgba(kWarning); }
    static constexpr QRgb kInfo = 0xFF2563EB;
    static QColor info() { return QColor::fromRgba(kInfo); }
    static constexpr QRgb kViolet = 0xFF7C3AED;
    static QColor violet() { return QColor::fromRgba(kViolet); }
    static constexpr QRgb kCyan = 0xFF0891B2;
    static QColor cyan() { return QColor::fromRgba(kCyan); }
    static constexpr QRgb kPrimaryLight = 0xFF4F46E5;
    static QColor primaryLight() { return QColor::fromRgba(kPrimaryLight); }
    static constexpr QRgb kPrimaryDark = 0xFF6366F1;
    static QColor primaryDark() { return QColor::fromRgba(kPrimaryDark); }
    static constexpr QRgb kPrimaryDeep = 0xFF4338CA;
    static QColor primaryDeep() { return QColor::fromRgba(kPrimaryDeep); }
    static constexpr QRgb kNeutral = 0xFF667085;
    static QColor neutral() { return QColor::fromRgba(kNeutral); }
    static QColor primary(bool dark) { return dark ? primaryDark() : primaryLight(); }
    // The native window's own colour, shown before the first screen is drawn into it.
    static QColor windowBackground(bool dark) { return QColor::fromRgba(dark ? 0xFF101010 : 0xFFF2F2F2); }

    // A readable text tone of color on its soft background; pass the theme's dark flag.
    static QColor softText(const QColor &color, bool dark);
    // A soft background of color; pass the theme's dark flag.
    static QColor softBg(const QColor &color, bool dark = false);
};

} // namespace vorda
