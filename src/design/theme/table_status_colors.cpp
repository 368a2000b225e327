/*
 * Picks the palette colour for a table status, with a fixed grey when there is none.
 */
#include "design/theme/table_status_colors.h"

#include "design/theme/app_palette.h"

namespace vorda {

QColor tableStatusColor(std::optional<TableStatus> status)
{
    if (status) {
        switch (*status) {
        case TableStatus::open:
            return AppPalette::success();
        case TableStatus::busy:
            return AppPalette::danger();
        case TableStatus::closing:
            return AppPalette::violet();
        case TableStatus::closed:
            return AppPalette::info();
        }
    }
    // Reached without a status, or with a value outside the four cases.
    return QColor::fromRgba(0xFF98A2B3);
}

} // namespace vorda
