/*
 * Resolves which theme applies at a widget and derives the colours a screen draws with. A lookup
 * climbs the parent chain to a ThemeScope and otherwise takes the app-wide current theme. The
 * colour getters then prefer the theme's own surface colours and use fixed or scheme-based values
 * per mode when it has none. A context only points at its theme data, so that data must outlive
 * it.
 */
#include "design/theme/tavro_theme_context.h"

#include <QPainter>

namespace vorda {

TavroThemeContext TavroThemeContext::of(const QWidget *widget)
{
    // The walk starts at the widget itself, so a ThemeScope passed in resolves to its own theme.
    // With nested scopes the innermost wins.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<const ThemeScope *>(w))
            return TavroThemeContext(scope->theme());
    }
    return TavroThemeContext(TavroTheme::instance().current());
}

QColor TavroThemeContext::strongLine() const
{
    if (surfaceColors())
        return surfaceColors()->strongLine;
    return isDarkTheme() ? argb(0xFF3A4150) : argb(0xFFD0D5DD);
}

QColor TavroThemeContext::panelColor() const
{
    if (surfaceColors())
        return surfaceColors()->panelColor;
    return isDarkTheme() ? ColorScheme::orElse(colors().surfaceContainer, colors().surface)
                         : argb(0xFFF8F9FC);
}

QColor TavroThemeContext::panelColorStrong() const
{
    if (surfaceColors())
        return surfaceColors()->panelColorStrong;
    return isDarkTheme() ? ColorScheme::orElse(colors().surfaceContainerHigh, colors().surface)
                         : argb(0xFFF1F3F8);
}

QColor TavroThemeContext::fieldColor() const
{
    if (surfaceColors())
        return surfaceColors()->fieldColor;
    return isDarkTheme() ? ColorScheme::orElse(colors().surfaceContainer, colors().surface)
                         : colors().surface;
}

QColor TavroThemeContext::textSecondary() const
{
    if (surfaceColors())
        return surfaceColors()->textSecondary;
    return isDarkTheme() ? argb(0xFFD0D5DD) : argb(0xFF344054);
}

QColor TavroThemeContext::textMuted() const
{
    if (surfaceColors())
        return surfaceColors()->textMuted;
    return isDarkTheme() ? argb(0xFF98A2B3) : argb(0xFF667085);
}

ThemeScope::ThemeScope(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    // paintEvent fills the background itself.
    setAttribute(Qt::WA_StyledBackground, false);
    // Qt's own widgets inside take the scope's component looks too.
    setStyleSheet(theme().components.styleSheet());
}

const TavroThemeData &ThemeScope::theme() const
{
    return m_dark ? TavroTheme::appDarkTheme() : TavroTheme::appLightTheme();
}

void ThemeScope::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    // The mode must be stored first, since theme() picks its data by m_dark and the style sheet
    // below would otherwise be the old one.
    m_dark = dark;
    setStyleSheet(theme().components.styleSheet());
    update();
    // The search is recursive, so deeper descendants that read the theme while painting are
    // redrawn too.
    const auto children = findChildren<QWidget *>();
    for (QWidget *child : children)
        child->update();
}

void ThemeScope::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme().scaffoldBackground);
}

void followThemeChanges(QWidget *widget)
{
    QObject::connect(&TavroTheme::instance(), &TavroTheme::changed, widget, [widget] {
        // Size hints can depend on the theme's fonts, so the layout is asked again as well as the
        // paint.
        widget->updateGeometry();
        widget->update();
    });
}

} // namespace vorda
