/*
 * Builds the delivery sidebar entries from the service's two flags as they stand at the call, so a
 * caller must ask again after a change.
 */
#include "app/modules/delivery/delivery_navigation.h"

#include "app/core/services/delivery_events_service.h"
#include "design/theme/app_palette.h"

namespace vorda {

std::vector<SidebarItem> DeliveryNavigation::items(const DeliveryEventsService &service,
                                                   SidebarBadge *notificationsBadge, SidebarBadge *deliveryBadge)
{
    std::vector<SidebarItem> items;
    if (service.visible()) {
        items.push_back(SidebarItem{kDeliveryId, AppIcon{QStringLiteral("delivery_dining")},
                                    QStringLiteral("Pedidos / Delivery"), AppPalette::primaryLight(), deliveryBadge});
    }
    // Tested apart from the check above: with visible() false and notificationsVisible() true, the
    // list holds entry 8 alone.
    if (service.notificationsVisible()) {
        items.push_back(SidebarItem{kNotificationsId, AppIcon{QStringLiteral("notifications")},
                                    QStringLiteral("Notificações"), AppPalette::primaryLight(), notificationsBadge});
    }
    return items;
}

} // namespace vorda
