/*
 * Works out soft text and background colours for a status hue. In the light theme a hue listed in
 * the tint table gets its fixed tones; for others the text is darkened through HSL and the
 * background is the hue made translucent. In the dark theme the table is not consulted: text is
 * lightened and backgrounds are translucent.
 */
#include "design/theme/app_palette.h"

#include "design/theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace vorda {

HslColor HslColor::fromColor(const QColor &color)
{
    const QRgb rgba = color.rgba();
    const double r = qRed(rgba) / 255.0;
    const double g = qGreen(rgba) / 255.0;
    const double b = qBlue(rgba) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;

    HslColor hsl;
    hsl.alpha = qAlpha(rgba) / 255.0;
    double hue = 0;
    if (max != 0 && delta != 0) {
        if (max == r)
            hue = 60.0 * std::fmod((g - b) / delta, 6.0);
        else if (max == g)
            hue = 60.0 * ((b - r) / delta + 2.0);
        else
            hue = 60.0 * ((r - g) / delta + 4.0);
    }
    // fmod keeps the sign of its first operand, so reds leaning to blue come out negative: (g - b)
    // / delta = -0.5 gives -30, which becomes 330.
    if (hue < 0)
        hue += 360.0;
    hsl.hue = hue;
    hsl.lightness = (max + min) / 2.0;
    // Zero for black and white, where saturation would be 0 / 0.
    const double divisor = 1.0 - std::abs(2.0 * hsl.lightness - 1.0);
    hsl.saturation = (hsl.lightness == 1.0 || divisor == 0.0)
                         ? 0.0
                         : std::clamp(delta / divisor, 0.0, 1.0);
    return hsl;
}

QColor HslColor::toColor() const
{
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double secondary = chroma * (1.0 - std::abs(std::fmod(hue / 60.0, 2.0) - 1.0));
    // Added to all three channels, this makes their largest and smallest average to lightness.
    const double match = lightness - chroma / 2.0;
    double r = 0, g = 0, b = 0;
    if (hue < 60) {
        r = chroma; g = secondary;
    } else if (hue < 120) {
        r = secondary; g = chroma;
    } else if (hue < 180) {
        g = chroma; b = secondary;
    } else if (hue < 240) {
        g = secondary; b = chroma;
    } else if (hue < 300) {
        r = secondary; b = chroma;
    } else {
        r = chroma; b = secondary;
    }
    auto channel = [](double v) {
        return std::clamp(static_cast<int>(std::floor(v * 255.0 + 0.5)), 0, 255);
    };
    return QColor(channel(r + match), channel(g + match), channel(b + match), channel(alpha));
}

namespace {

struct Tint
{
    QRgb hue;
    QRgb text; // 0 when the hue has no fixed text tone
    QRgb background;
};

constexpr Tint kTints[] = {
    {0xFF16A34A, 0xFF15803D, 0xFFECFDF3},
    {0xFFDC2626, 0xFFB42318, 0xFFFEF3F2},
    {0xFFD97706, 0xFFB54708, 0xFFFFFAEB},
    {0xFF2563EB, 0xFF1D4ED8, 0xFFEFF6FF},
    {0xFF7C3AED, 0xFF6D28D9, 0xFFF5F3FF},
    {0xFF4F46E5, 0xFF4338CA, 0xFFEEF0FF},
    {0xFF6366F1, 0xFF4338CA, 0xFFEEF0FF},
    {0xFF4338CA, 0, 0xFFEEF0FF},
};

// Exact 32-bit match only: the same hue at another alpha is a different colour.
const Tint *findTint(const QColor &color)
{
    const QRgb value = color.rgba();
    for (const Tint &tint : kTints) {
        if (tint.hue == value)
            return &tint;
    }
    return nullptr;
}

} // namespace

QColor AppPalette::softText(const QColor &color, bool dark)
{
    HslColor hsl = HslColor::fromColor(color);
    if (dark) {
        // The cap keeps a light hue from washing out to white: 0.70 would reach 0.95 and stops at
        // 0.85.
        hsl.lightness = std::clamp(hsl.lightness + 0.25, 0.0, 0.85);
        return hsl.toColor();
    }
    // The 0xFF4338CA row has a text of 0, so that hue keeps its fixed background yet takes its
    // text from the darkening below.
    if (const Tint *tint = findTint(color); tint && tint->text != 0)
        return QColor::fromRgba(tint->text);
    hsl.lightness = std::clamp(hsl.lightness * 0.72, 0.0, 1.0);
    return hsl.toColor();
}

QColor AppPalette::softBg(const QColor &color, bool dark)
{
    // The alpha is replaced, not scaled: 0.16 becomes 41 of 255 whatever alpha the colour had.
    if (dark)
        return withOpacity(color, 0.16);
    if (const Tint *tint = findTint(color))
        return QColor::fromRgba(tint->background);
    return withOpacity(color, 0.10);
}

} // namespace vorda
