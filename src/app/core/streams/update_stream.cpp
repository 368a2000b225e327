/*
 * Drives two timers from one stored delay: a single-shot timer ends the period with a tick, and a
 * repeating one lowers the countdown. startTimer() reads the delay and arms both; the timeout
 * calls notify(), which queues the signal and launches startTimer() again, so a changed setting
 * takes effect with the next period.
 */
#include "app/core/streams/update_stream.h"

#include "app/core/store/memory1.h"
#include "app/core/utils/launch_task.h"

#include <QMetaObject>

#include <climits>

namespace vorda {

UpdateStream::UpdateStream(DelayReader reader, std::chrono::milliseconds second, QObject *parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_second(second)
{
    if (!m_reader)
        m_reader = [] { return Memory1::read(Keys::updateDelay); };
    // Coarse timers may fire 5 % early; the countdown shown must meet the tick.
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    m_countdownTimer.setTimerType(Qt::PreciseTimer);
    m_tickTimer.setSingleShot(true);
    connect(&m_tickTimer, &QTimer::timeout, this, &UpdateStream::notify);
    connect(&m_countdownTimer, &QTimer::timeout, this, [this] {
        if (m_countdown.value() > 0)
            m_countdown.setValue(m_countdown.value() - 1);
    });
    m_countdown.setValue(0);
    launchTask(startTimer(), QStringLiteral("updateStream"));
}

// 30 gives 30, 0 gives the default, and 3000000 is cut to 2147483, which is INT_MAX / 1000.
int UpdateStream::parseDelay(const records::Json &value)
{
    const std::optional<qint64> number = records::wholeNumber(value);
    if (!number || *number < 1)
        return kDefaultDelay;
    // QTimer counts milliseconds in an int; a longer delay is as good as never.
    return int(std::min<qint64>(*number, INT_MAX / 1000));
}

void UpdateStream::notify()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT tick(); }, Qt::QueuedConnection);
    // The reader may suspend, and without this stop the old period could still tick during a
    // notify() called early.
    m_tickTimer.stop();
    launchTask(startTimer(), QStringLiteral("updateStream"));
}

QCoro::Task<void> UpdateStream::startTimer()
{
    // Stays null when the reader throws, which parseDelay() turns into the default.
    records::Json stored;
    std::exception_ptr failure;
    try {
        stored = co_await m_reader();
    } catch (...) {
        // An unreadable setting must not stop the refresh: tick at the default.
        failure = std::current_exception();
    }
    m_delay = parseDelay(stored);
    m_countdown.setValue(m_delay);

    m_countdownTimer.stop();
    m_countdownTimer.start(m_second);

    m_tickTimer.stop();
    // Multiplied in 64 bits and then capped, since m_second may be longer than 1000 ms.
    const qint64 periodMs = std::min<qint64>(qint64(m_delay) * m_second.count(), INT_MAX);
    m_tickTimer.start(std::chrono::milliseconds(periodMs));

    // Rethrown after both timers are armed, so launchTask() logs the failure while the ticking
    // goes on.
    if (failure)
        std::rethrow_exception(failure);
}

UpdateStream &updateStream()
{
    static UpdateStream *instance = new UpdateStream;
    return *instance;
}

} // namespace vorda
