#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>

namespace vorda {

// The one delivery service. For now it keeps its lifecycle (attached or not, its generation
// counter and the queue of reloads) and the state the home shell shows: whether the delivery
// and notification entries show and their counts. It loads nothing yet, so the state stays
// hidden and zero until set.
class DeliveryEventsService : public QObject {
    Q_OBJECT
public:
    static DeliveryEventsService &instance();

    // Does nothing when attached; otherwise marks it attached, starts listening to the
    // session and the global state (one session-change handler for both) and starts the
    // service.
    void attach();
    // When attached, stops listening; then marks it detached, moves the generation on (so
    // results of work in flight are dropped) and clears its state.
    void detach();
    // Reloads the delivery state now; a call while a reload runs queues one more reload to
    // run after it.
    QCoro::Task<void> refresh();

    // The session changed (sign-in, sign-out, another company): the state is dropped.
    void onSessionChanged();

    bool isAttached() const { return m_attached; }

    // The delivery module is enabled and its integration active.
    bool visible() const { return m_visible; }
    // Notifications are enabled; never true while the service is hidden.
    bool notificationsVisible() const { return m_visible && m_notificationsVisible; }
    // Pending orders of the last orders page and unread notifications of the last
    // notifications page; 0 until first read.
    int pendingOrdersCount() const { return m_pendingOrdersCount; }
    int unreadCount() const { return m_unreadCount; }

    // Take the state the capabilities and the last pages gave; each tells the listeners
    // once, whether or not anything changed (as a reload does).
    void setVisibility(bool visible, bool notificationsVisible);
    void setCounts(int pendingOrders, int unread);
    quint64 generation() const { return m_generation; }

Q_SIGNALS:
    // Listeners read the state again.
    void changed();
    // One reload ran.
    void reloaded();

private:
    DeliveryEventsService() = default;
    QCoro::Task<void> reload();
    void clearState();

    bool m_attached = false;
    quint64 m_generation = 0;
    bool m_reloading = false;
    bool m_reloadQueued = false;
    bool m_visible = false;
    bool m_notificationsVisible = false;
    int m_pendingOrdersCount = 0;
    int m_unreadCount = 0;
    QMetaObject::Connection m_sessionConnection;
    QMetaObject::Connection m_stateConnection;
};

// The app's delivery service, made on first use.
DeliveryEventsService &deliveryEventsService();

} // namespace vorda
