#pragma once

#include "app/core/state/value_notifier.h"
#include "design/theme/app_fonts.h"

#include <QColor>
#include <QPointer>
#include <QString>

namespace vorda {

// The count a sidebar entry shows beside its label.
using SidebarBadge = ValueNotifier<int>;

// One entry of the home screen's sidebar: the body it selects, how it looks, and the count
// it shows, if any. The sidebar draws the selection in the theme's primary colour, not in
// the entry's own colour.
struct SidebarItem
{
    int id = 0;
    AppIcon icon;
    QString label;
    QColor color;
    QPointer<SidebarBadge> badge{};
};

} // namespace vorda
