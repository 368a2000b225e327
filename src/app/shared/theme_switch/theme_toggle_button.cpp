/*
 * A button that shows the theme in force and switches it when pressed. The press runs
 * switchTheme(), which awaits ThemeProvider and then saves the mode. The look is not set by the
 * press: TavroTheme's changed() leads to follow(), so a switch made elsewhere updates the button
 * as well.
 */
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "design/theme/app_palette.h"

#include "app/core/store/memory1.h"
#include "app/core/utils/launch_task.h"
#include "app/shared/theme_switch/theme_mode_icon.h"
#include "app/shared/theme_switch/theme_provider.h"
#include "design/theme/app_metrics.h"
#include "design/theme/tavro_theme.h"

namespace vorda {

ThemeToggleButton::ThemeToggleButton(qreal size, bool coloured, QWidget *parent)
    : AppIconSquareButton(AppIcon{}, parent)
    , m_coloured(coloured)
    , m_icon(new ThemeModeIcon(ThemeProvider::isDarkMode(), this))
{
    setObjectName(QStringLiteral("ThemeToggleButton"));
    setSide(size);
    setTinted(false);
    // The icon size handed in is ignored; the glyph is drawn at 20 whatever the side of the
    // button.
    setCustomIcon([this](QPainter &painter, const QRectF &rect, qreal, const QColor &color) {
        m_icon->paint(painter, rect, 20, color);
    });
    connect(m_icon, &ThemeModeIcon::updated, this, qOverload<>(&QWidget::update));
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &ThemeToggleButton::follow);
    setOnPressed([this] { launchTask(switchTheme(), QStringLiteral("ThemeToggleButton")); });
    // The icon was built with the current mode, so this first call starts no animation and only
    // sets the tooltip and colour.
    follow();
}

void ThemeToggleButton::follow()
{
    const bool dark = ThemeProvider::isDarkMode();
    m_icon->setDark(dark);
    setToolTip(dark ? QStringLiteral("Usar tema claro") : QStringLiteral("Usar tema escuro"));
    if (m_coloured)
        setColor(dark ? AppPalette::warning() : AppPalette::violet());
    else
        setColor(std::nullopt);
    update();
}

QCoro::Task<void> ThemeToggleButton::switchTheme()
{
    const std::optional<QPointF> origin = widgetCenter(this);
    // The write must wait for this: the task completes once the mode is applied, so isDarkMode()
    // below returns the new value.
    co_await ThemeProvider::toggleTheme(origin);
    // The mode in force is what is saved, also when this press was dropped.
    co_await Memory1::write(Keys::isDarkThemeMode, records::Json(ThemeProvider::isDarkMode()));
}

} // namespace vorda
