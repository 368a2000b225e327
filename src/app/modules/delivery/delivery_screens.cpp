/*
 * Two plain titled pages, and widgets that come and go with the delivery service's flags. The
 * conditional base class listens for the service's changes and for a new parent of its own; both
 * lead to follow(), which sets the visibility. Its three subclasses only choose a condition and an
 * object name.
 */
#include "app/modules/delivery/delivery_screens.h"

#include "app/core/services/delivery_events_service.h"

#include <QEvent>

namespace vorda {

DeliveryPage::DeliveryPage(QWidget *parent)
    : RouteTitlePage(QStringLiteral("DeliveryPage"), QStringLiteral("Pedidos / Delivery"), parent)
{
}

NotificationsPage::NotificationsPage(QWidget *parent)
    : RouteTitlePage(QStringLiteral("NotificationsPage"), QStringLiteral("Notificações"), parent)
{
}

DeliveryConditionalWidget::DeliveryConditionalWidget(When when, QWidget *parent)
    : QWidget(parent)
    , m_when(when)
{
    connect(&deliveryEventsService(), &DeliveryEventsService::changed, this, &DeliveryConditionalWidget::follow);
    // The signal reports later changes only, so the present state is applied here.
    follow();
}

bool DeliveryConditionalWidget::isShown() const
{
    const DeliveryEventsService &service = deliveryEventsService();
    return m_when == When::Visible ? service.visible() : service.notificationsVisible();
}

void DeliveryConditionalWidget::follow()
{
    // A widget without a parent would open as a window of its own: wait for the parent.
    if (!parentWidget())
        return;
    // Hidden means no room taken either, so the top bar closes up around it.
    setVisible(isShown());
}

bool DeliveryConditionalWidget::event(QEvent *event)
{
    // The base class handles the event first. follow() then catches up for a widget built without
    // a parent, whose call in the constructor did nothing.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        follow();
    return handled;
}

DeliveryTopBarStatus::DeliveryTopBarStatus(QWidget *parent)
    : DeliveryConditionalWidget(When::Visible, parent)
{
    setObjectName(QStringLiteral("DeliveryTopBarStatus"));
}

DeliveryPassiveBanner::DeliveryPassiveBanner(QWidget *parent)
    : DeliveryConditionalWidget(When::NotificationsVisible, parent)
{
    setObjectName(QStringLiteral("DeliveryPassiveBanner"));
}

VordaNotificationsButton::VordaNotificationsButton(QWidget *parent)
    : DeliveryConditionalWidget(When::NotificationsVisible, parent)
{
    setObjectName(QStringLiteral("VordaNotificationsButton"));
}

} // namespace vorda
