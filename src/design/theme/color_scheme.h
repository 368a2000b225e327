#pragma once

#include <QColor>

namespace vorda {

// The colour roles the station draws with (the Material 3 role names), for one brightness.
struct ColorScheme
{
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    // Container roles may be unset (invalid) in a hand-built scheme; readers fall back to surface.
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;

    static ColorScheme darkScheme();
    static ColorScheme lightScheme();

    // A role, or the fallback when the role is unset.
    static QColor orElse(const QColor &role, const QColor &fallback)
    {
        return role.isValid() ? role : fallback;
    }
};

// A colour from its 0xAARRGGBB value.
inline QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The colour with its alpha replaced by opacity (0..1), as the design tokens write it.
QColor withOpacity(const QColor &color, double opacity);

} // namespace vorda
