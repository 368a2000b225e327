/*
 * Holds the two built-in sets of colour roles, dark and light, and the helper that gives a colour
 * a new alpha. Both sets fill in every role, so the fallback to surface matters for schemes built
 * by hand. Each scheme's inversePrimary is the other's primary, so a change to one accent touches
 * both functions.
 */
#include "design/theme/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace vorda {

QColor withOpacity(const QColor &color, double opacity)
{
    QColor c = color;
    // Clamped first so the alpha stays within 0 to 255; 0.38 gives 96.9, rounded to 97.
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    c.setAlpha(static_cast<int>(std::lround(clamped * 255.0)));
    return c;
}

ColorScheme ColorScheme::darkScheme()
{
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFF6366F1);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFF2A2D5C);
    s.onPrimaryContainer = argb(0xFFC7CBFF);
    s.secondary = argb(0xFF06B6D4);
    s.onSecondary = argb(0xFF101828);
    s.secondaryContainer = argb(0xFF0E7490);
    s.onSecondaryContainer = argb(0xFFECFEFF);
    s.tertiary = argb(0xFFF59E0B);
    s.onTertiary = argb(0xFF101828);
    s.tertiaryContainer = argb(0xFFB45309);
    s.onTertiaryContainer = argb(0xFFFFFAEB);
    s.error = argb(0xFFF87171);
    s.onError = argb(0xFF101828);
    s.errorContainer = argb(0xFF4A1D1D);
    s.onErrorContainer = argb(0xFFFECACA);
    s.surface = argb(0xFF171A22);
    s.onSurface = argb(0xFFF1F3F8);
    // The containers climb from darker than surface to lighter; High and Highest share one tone.
    s.surfaceContainerLowest = argb(0xFF0F1117);
    s.surfaceContainerLow = argb(0xFF171A22);
    s.surfaceContainer = argb(0xFF1C2029);
    s.surfaceContainerHigh = argb(0xFF232835);
    s.surfaceContainerHighest = argb(0xFF232835);
    s.onSurfaceVariant = argb(0xFF98A2B3);
    s.outline = argb(0xFF2A2F3A);
    s.outlineVariant = argb(0xFF2A2F3A);
    // Shadow and scrim carry their own alpha: 0x66 is 102 of 255, or 40 percent, and 0xCC is 80
    // percent.
    s.shadow = argb(0x66000000);
    s.scrim = argb(0xCC000000);
    s.inverseSurface = argb(0xFFF1F3F8);
    s.onInverseSurface = argb(0xFF101828);
    s.inversePrimary = argb(0xFF4F46E5);
    s.surfaceTint = argb(0xFF6366F1);
    return s;
}

ColorScheme ColorScheme::lightScheme()
{
    ColorScheme s;
    s.dark = false;
    s.primary = argb(0xFF4F46E5);
    s.onPrimary = argb(0xFFFFFFFF);
    s.primaryContainer = argb(0xFFEEF0FF);
    s.onPrimaryContainer = argb(0xFF4338CA);
    s.secondary = argb(0xFF0891B2);
    s.onSecondary = argb(0xFFFFFFFF);
    s.secondaryContainer = argb(0xFFECFEFF);
    s.onSecondaryContainer = argb(0xFF0E7490);
    s.tertiary = argb(0xFFD97706);
    s.onTertiary = argb(0xFFFFFFFF);
    s.tertiaryContainer = argb(0xFFFFFAEB);
    s.onTertiaryContainer = argb(0xFFB45309);
    // AppPalette matches its fixed soft tones on the exact value, and this error, like primary and
    // tertiary above, is one of its hues; another value would get computed tones instead.
    s.error = argb(0xFFDC2626);
    s.onError = argb(0xFFFFFFFF);
    s.errorContainer = argb(0xFFFEF3F2);
    s.onErrorContainer = argb(0xFFB42318);
    s.surface = argb(0xFFFFFFFF);
    s.onSurface = argb(0xFF101828);
    s.surfaceContainerLowest = argb(0xFFFFFFFF);
    // Here the steps run the other way, from white to darker greys, as white leaves no room above
    // surface.
    s.surfaceContainerLow = argb(0xFFF8F9FC);
    s.surfaceContainer = argb(0xFFF1F3F8);
    s.surfaceContainerHigh = argb(0xFFF1F3F8);
    s.surfaceContainerHighest = argb(0xFFE4E7EC);
    s.onSurfaceVariant = argb(0xFF667085);
    s.outline = argb(0xFFE4E7EC);
    s.outlineVariant = argb(0xFFF1F3F8);
    s.shadow = argb(0x14101828);
    s.scrim = argb(0xB8101828);
    s.inverseSurface = argb(0xFF101828);
    s.onInverseSurface = argb(0xFFF1F3F8);
    s.inversePrimary = argb(0xFF6366F1);
    s.surfaceTint = argb(0xFF4F46E5);
    return s;
}

} // namespace vorda
