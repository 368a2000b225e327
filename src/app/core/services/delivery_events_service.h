#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>

namespace vorda {

// The one delivery service. For now it keeps only its lifecycle: attached or not, its
// generation counter and the queue of reloads; it loads nothing yet.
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
    QMetaObject::Connection m_sessionConnection;
    QMetaObject::Connection m_stateConnection;
};

// The app's delivery service, made on first use.
DeliveryEventsService &deliveryEventsService();

} // namespace vorda
