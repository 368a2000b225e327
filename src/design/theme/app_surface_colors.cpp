/*
 * Picks the surface colours that go with a scheme and blends between two such sets channel by
 * channel. The dark set follows the scheme's container roles where they are set; the light set is
 * fixed except for the field colour, which is the scheme's surface.
 */
#include "design/theme/app_surface_colors.h"

#include <algorithm>
#include <cmath>

namespace vorda {

AppSurfaceColors AppSurfaceColors::forScheme(const ColorScheme &scheme)
{
    AppSurfaceColors c;
    if (scheme.dark) {
        c.strongLine = argb(0xFF3A4150);
        c.panelColor = ColorScheme::orElse(scheme.surfaceContainer, scheme.surface);
        c.panelColorStrong = ColorScheme::orElse(scheme.surfaceContainerHigh, scheme.surface);
        c.fieldColor = ColorScheme::orElse(scheme.surfaceContainer, scheme.surface);
        c.textSecondary = argb(0xFFD0D5DD);
        c.textMuted = argb(0xFF98A2B3);
    } else {
        c.strongLine = argb(0xFFD0D5DD);
        c.panelColor = argb(0xFFF8F9FC);
        c.panelColorStrong = argb(0xFFF1F3F8);
        c.fieldColor = scheme.surface;
        c.textSecondary = argb(0xFF344054);
        c.textMuted = argb(0xFF667085);
    }
    return c;
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    // t is not limited, so a value outside 0 to 1 runs past the ends until the clamp stops it.
    // Halfway from 58 to 208 is 133.
    auto channel = [t](int x, int y) {
        return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

AppSurfaceColors AppSurfaceColors::lerp(const AppSurfaceColors *other, double t) const
{
    if (!other)
        return *this;
    // A field added to the struct needs its line here, or a blended set leaves it unset.
    AppSurfaceColors c;
    c.strongLine = lerpColor(strongLine, other->strongLine, t);
    c.panelColor = lerpColor(panelColor, other->panelColor, t);
    c.panelColorStrong = lerpColor(panelColorStrong, other->panelColorStrong, t);
    c.fieldColor = lerpColor(fieldColor, other->fieldColor, t);
    c.textSecondary = lerpColor(textSecondary, other->textSecondary, t);
    c.textMuted = lerpColor(textMuted, other->textMuted, t);
    return c;
}

} // namespace vorda
