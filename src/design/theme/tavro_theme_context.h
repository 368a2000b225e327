#pragma once

#include "design/theme/tavro_theme.h"

#include <QWidget>

#include <functional>

namespace vorda {

// The theme as a screen reads it: colours, text styles and surface colours of the theme in
// force where a widget sits (its nearest ThemeScope, else the app-wide mode).
class TavroThemeContext
{
public:
    explicit TavroThemeContext(const TavroThemeData &theme) : m_theme(&theme) {}

    // The theme in force for widget (nullptr: the app-wide one).
    static TavroThemeContext of(const QWidget *widget);

    const TavroThemeData &theme() const { return *m_theme; }
    const ColorScheme &colors() const { return m_theme->colorScheme; }
    const TextTheme &textStyles() const { return m_theme->textTheme; }
    // The looks of the standard components (switch, card, dialog, scroll bar...): the one
    // source a control of that kind reads its colours and shape from.
    const ComponentThemes &components() const { return m_theme->components; }
    bool isDarkTheme() const { return m_theme->colorScheme.dark; }
    QColor hairline() const { return m_theme->colorScheme.outline; }
    const std::optional<AppSurfaceColors> &surfaceColors() const { return m_theme->surfaceColors; }

    QColor strongLine() const;
    QColor panelColor() const;
    QColor panelColorStrong() const;
    QColor fieldColor() const;
    QColor textSecondary() const;
    QColor textMuted() const;

    // Shared looks of the design system's controls.
    QColor disabledForeground() const { return withOpacity(colors().onSurface, 0.38); }

private:
    const TavroThemeData *m_theme;
};

// A widget whose subtree draws in a fixed mode whatever the app-wide mode (previews,
// the gallery, a snapshot of the old look).
class ThemeScope : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeScope(bool dark, QWidget *parent = nullptr);

    bool isDark() const { return m_dark; }
    void setDark(bool dark);
    const TavroThemeData &theme() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dark;
};

// A text style read from the theme where the text sits, at every draw: its colour and size
// follow a live switch of the theme mode, which a style taken once would freeze.
//   [](const TavroThemeContext &t) { return t.textStyles().bodySmall.withColor(t.textMuted()); }
using ThemedTextStyle = std::function<TextStyle(const TavroThemeContext &)>;

// Repaints widget whenever the theme mode changes (connection ends with the widget).
void followThemeChanges(QWidget *widget);

} // namespace vorda
