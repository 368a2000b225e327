#pragma once

#include "design/theme/app_surface_colors.h"
#include "design/theme/color_scheme.h"
#include "design/theme/component_themes.h"
#include "design/theme/text_theme.h"

#include <QObject>

#include <optional>

namespace vorda {

// One theme: the scheme, the type scale, the surface colours and the component looks.
struct TavroThemeData
{
    ColorScheme colorScheme;
    TextTheme textTheme;
    // Exactly one in every built theme; a hand-made theme may carry none.
    std::optional<AppSurfaceColors> surfaceColors;
    QColor primaryColor;
    QColor scaffoldBackground;
    QColor canvasColor;
    QColor cardColor;
    QColor dividerColor;
    QString fontFamily = QStringLiteral("Inter");
    ComponentThemes components;

    bool isDark() const { return colorScheme.dark; }
};

// The station's two themes and the app-wide theme mode (light until start-up restores the
// stored one). Widgets of the design system repaint when changed() fires.
class TavroTheme : public QObject
{
    Q_OBJECT

public:
    static TavroTheme &instance();

    // A new theme built from the dark or the light scheme.
    static TavroThemeData dark();
    static TavroThemeData light();
    static TavroThemeData build(const ColorScheme &scheme);

    // The app-wide themes, built once on first use.
    static const TavroThemeData &appDarkTheme();
    static const TavroThemeData &appLightTheme();

    bool isDark() const { return m_dark; }
    void setDarkMode(bool dark);
    // The app-wide theme of the current mode.
    const TavroThemeData &current() const;

    // Gives Qt's standard widgets the component looks (palette, style sheet, tooltip delay)
    // and keeps them in step with the mode. Call once after QApplication exists.
    void installOnApplication();

Q_SIGNALS:
    void changed();

private:
    TavroTheme() = default;
    void applyToApplication();

    bool m_dark = false;
    bool m_installed = false;
};

} // namespace vorda
