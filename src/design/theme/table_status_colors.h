#pragma once

#include "app/core/values/table_status.h"

#include <QColor>

#include <optional>

namespace vorda {

// The one colour of each table status, wherever a status is painted (table tiles and
// their menus, the map's filter chips, the card list, the sale screen's header, checkout):
// free green, busy red, closing violet, billed blue, anything else grey.
QColor tableStatusColor(std::optional<TableStatus> status);

} // namespace vorda
