/*
 * Holds the delivery state the shell shows and announces changes through changed(). While
 * attached, a session or global state change clears that state through one handler. refresh()
 * folds overlapping calls into a single follow-up run, using two plain flags without a lock.
 */
#include "app/core/services/delivery_events_service.h"

#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"

namespace vorda {

DeliveryEventsService &DeliveryEventsService::instance()
{
    // Never deleted, so the reference stays valid while other statics are torn down at exit.
    static DeliveryEventsService *service = new DeliveryEventsService;
    return *service;
}

DeliveryEventsService &deliveryEventsService()
{
    return DeliveryEventsService::instance();
}

void DeliveryEventsService::attach()
{
    if (m_attached)
        return;
    // The guard keeps a second attach() from connecting the handlers twice.
    m_attached = true;
    // A sign-in, a sign-out and another company all end what the service holds.
    m_sessionConnection = connect(&VordaSession::changed(), &ValueNotifierBase::changed, this,
                                  &DeliveryEventsService::onSessionChanged);
    m_stateConnection = connect(&globalNotifier(), &GlobalNotifier::changed, this,
                                &DeliveryEventsService::onSessionChanged);
}

void DeliveryEventsService::detach()
{
    if (m_attached) {
        disconnect(m_sessionConnection);
        disconnect(m_stateConnection);
    }
    m_attached = false;
    // Moves on even when the service was not attached.
    ++m_generation;
    clearState();
}

void DeliveryEventsService::onSessionChanged()
{
    clearState();
}

void DeliveryEventsService::clearState()
{
    m_visible = false;
    m_notificationsVisible = false;
    m_pendingOrdersCount = 0;
    m_unreadCount = 0;
    Q_EMIT changed();
}

void DeliveryEventsService::setVisibility(bool visible, bool notificationsVisible)
{
    m_visible = visible;
    m_notificationsVisible = notificationsVisible;
    Q_EMIT changed();
}

void DeliveryEventsService::setCounts(int pendingOrders, int unread)
{
    m_pendingOrdersCount = pendingOrders;
    m_unreadCount = unread;
    Q_EMIT changed();
}

QCoro::Task<void> DeliveryEventsService::refresh()
{
    if (m_reloading) {
        // Three calls during one reload set the same flag and lead to one more run, not three;
        // they return without waiting for it.
        m_reloadQueued = true;
        co_return;
    }
    m_reloading = true;
    try {
        do {
            // Cleared before the reload, so a request made during it is still seen by the loop
            // condition.
            m_reloadQueued = false;
            co_await reload();
        } while (m_reloadQueued);
    } catch (...) {
        // Without this, a failed reload would leave later calls queueing forever.
        m_reloading = false;
        throw;
    }
    m_reloading = false;
}

QCoro::Task<void> DeliveryEventsService::reload()
{
    Q_EMIT reloaded();
    co_return;
}

} // namespace vorda
