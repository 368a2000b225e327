/*
 * Builds the dark and light themes from their colour schemes and applies the current one to the
 * application as palette, font and style sheet. The two app-wide themes are built on first use and
 * kept, and the mode flag picks between them. A mode change flips the flag, reapplies the looks if
 * they were installed, then emits changed(). The proxy style looks up the current theme at each
 * tooltip query, so it stays in place across mode changes.
 */
#include "design/theme/tavro_theme.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace vorda {

namespace {

// Fusion with the station's own hints; the looks come from the style sheet.
class TavroStyle : public QProxyStyle
{
public:
    TavroStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return TavroTheme::instance().current().components.tooltip.wakeUpDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPalette paletteOf(const TavroThemeData &t)
{
    const ColorScheme &s = t.colorScheme;
    QPalette p;
    p.setColor(QPalette::Window, t.scaffoldBackground);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, t.components.input.fill);
    p.setColor(QPalette::AlternateBase, ColorScheme::orElse(s.surfaceContainerLow, s.surface));
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, t.components.input.hint.color);
    p.setColor(QPalette::Button, s.surface);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.onPrimary);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::ToolTipBase, t.components.tooltip.background);
    p.setColor(QPalette::ToolTipText, t.components.tooltip.text.color);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::Mid, t.components.strongLine);
    p.setColor(QPalette::Dark, s.outline);
    const QColor disabled = withOpacity(s.onSurface, 0.38);
    // Must come after the calls above: setColor() without a group writes all groups, the disabled
    // one included, and would overwrite these.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

} // namespace

TavroTheme &TavroTheme::instance()
{
    // Never deleted, so it stays usable while other static objects are being destroyed at exit.
    static TavroTheme *theme = new TavroTheme;
    return *theme;
}

TavroThemeData TavroTheme::build(const ColorScheme &scheme)
{
    TavroThemeData t;
    const bool dark = scheme.dark;
    t.colorScheme = scheme;
    // Built before the components, which take their text styles from it.
    t.textTheme = TextTheme::build(scheme.onSurface);
    t.surfaceColors = AppSurfaceColors::forScheme(scheme);
    t.primaryColor = scheme.primary;
    // The page background depends only on the dark flag, not on the scheme's colours.
    t.scaffoldBackground = dark ? argb(0xFF0F1117) : argb(0xFFF5F6FA);
    t.canvasColor = scheme.surface;
    t.cardColor = scheme.surface;
    t.dividerColor = scheme.outline;
    t.components = ComponentThemes::build(scheme, t.textTheme);
    return t;
}

TavroThemeData TavroTheme::dark()
{
    return build(ColorScheme::darkScheme());
}

TavroThemeData TavroTheme::light()
{
    return build(ColorScheme::lightScheme());
}

const TavroThemeData &TavroTheme::appDarkTheme()
{
    // Built once, so the returned reference stays good while the program runs, also across mode
    // changes.
    static const TavroThemeData theme = dark();
    return theme;
}

const TavroThemeData &TavroTheme::appLightTheme()
{
    static const TavroThemeData theme = light();
    return theme;
}

const TavroThemeData &TavroTheme::current() const
{
    return m_dark ? appDarkTheme() : appLightTheme();
}

void TavroTheme::setDarkMode(bool dark)
{
    // Setting the same mode again costs no restyling and emits nothing.
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Applied before the signal, so slots already find the new palette and font. Before
    // installation only the flag and the signal change.
    if (m_installed)
        applyToApplication();
    Q_EMIT changed();
}

void TavroTheme::installOnApplication()
{
    // The cast gives null without an application or with one that has no widgets; m_installed then
    // stays false and a later call can still install.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // QApplication takes ownership of the style. A repeated call keeps the existing one and only
    // reapplies the looks.
    if (!m_installed)
        QApplication::setStyle(new TavroStyle);
    m_installed = true;
    applyToApplication();
}

void TavroTheme::applyToApplication()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const TavroThemeData &t = current();
    QApplication::setPalette(paletteOf(t));
    QApplication::setFont(t.textTheme.bodyMedium.font());
    app->setStyleSheet(t.components.styleSheet());
}

} // namespace vorda
