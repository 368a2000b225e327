#pragma once

#include "app/modules/home/sidebar_item.h"

#include <vector>

namespace vorda {

class DeliveryEventsService;

// The sidebar entries of the delivery module.
class DeliveryNavigation
{
public:
    static constexpr int kDeliveryId = 7;
    static constexpr int kNotificationsId = 8;

    // "Pedidos / Delivery" while the service is visible, then "Notificações" while its
    // notifications are.
    static std::vector<SidebarItem> items(const DeliveryEventsService &service, SidebarBadge *notificationsBadge,
                                          SidebarBadge *deliveryBadge);
};

} // namespace vorda
