#pragma once

#include <QFont>
#include <QString>

namespace vorda {

// The family names the design draws with.
inline const QString kAppFontFamily = QStringLiteral("Inter");
inline const QString kIconFontFamily = QStringLiteral("Material Icons");

// Loads the station's own copies of Inter and Material Icons from the resources so text
// looks the same on every machine. Safe to call more than once; returns false when a font
// could not be loaded (the system's fonts then stand in).
bool loadAppFonts();

// A Material icon, named by its ligature ("backspace", "add", "error_outline").
struct AppIcon
{
    QString name;

    bool isNull() const { return name.isEmpty(); }
    bool operator==(const AppIcon &) const = default;
};

// The icon font at a size in logical pixels.
QFont iconFont(qreal pixelSize);

} // namespace vorda
