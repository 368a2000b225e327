#pragma once

#include "design/theme/color_scheme.h"

namespace vorda {

// Surface colours the scheme has no role for; each theme carries exactly one.
struct AppSurfaceColors
{
    QColor strongLine;
    QColor panelColor;
    QColor panelColorStrong;
    QColor fieldColor;
    QColor textSecondary;
    QColor textMuted;

    // The set of the given scheme: dark values that name a role take it from the scheme.
    static AppSurfaceColors forScheme(const ColorScheme &scheme);

    // Channel-wise blend towards other at t; without other, this unchanged.
    AppSurfaceColors lerp(const AppSurfaceColors *other, double t) const;

    bool operator==(const AppSurfaceColors &) const = default;
};

// Channel-wise linear blend of two colours (t = 0 gives a, t = 1 gives b).
QColor lerpColor(const QColor &a, const QColor &b, double t);

} // namespace vorda
