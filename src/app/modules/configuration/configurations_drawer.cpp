#include "app/modules/configuration/configurations_drawer.h"

#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>

namespace vorda {

ConfigurationsDrawer::ConfigurationsDrawer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigurationsDrawer"));
    followThemeChanges(this);
}

void ConfigurationsDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), TavroThemeContext::of(this).theme().components.drawer.background);
}

} // namespace vorda
