#pragma once

#include "app/core/state/value_notifier.h"
#include "records/json_record.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace vorda {

// The app-wide refresh tick: every Keys.updateDelay seconds the table map, the card list
// and the home badges reload; `countdown` gives the seconds left until the next tick.
class UpdateStream : public QObject {
    Q_OBJECT
public:
    // Reads the stored Keys.updateDelay (null when absent).
    using DelayReader = std::function<QCoro::Task<records::Json>()>;

    static constexpr int kDefaultDelay = 45;

    // Starts ticking at once. Without a reader the stored setting is read; `second` is the
    // length of one second of delay and countdown (tests shorten it).
    explicit UpdateStream(DelayReader reader = {},
                          std::chrono::milliseconds second = std::chrono::seconds(1),
                          QObject *parent = nullptr);

    // Emits a tick now and starts a full period again, reading the delay anew.
    void notify();

    ValueNotifier<int> &countdown() { return m_countdown; }
    // The delay of the running period, in seconds.
    int delay() const { return m_delay; }

    // The delay a stored value gives: its whole number, 45 when absent, not a whole number
    // or below 1.
    static int parseDelay(const records::Json &value);

Q_SIGNALS:
    // One refresh tick; delivered through the event loop, never inside notify().
    void tick();

private:
    QCoro::Task<void> startTimer();

    DelayReader m_reader;
    std::chrono::milliseconds m_second;
    QTimer m_tickTimer;
    QTimer m_countdownTimer;
    ValueNotifier<int> m_countdown{0};
    int m_delay = kDefaultDelay;
};

// The one refresh tick, made on first use; it ticks until the process ends.
UpdateStream &updateStream();

} // namespace vorda
