/*
 * Emits the current time at a fixed period while tick() has a listener. Connect before the first
 * beat after stream(), because a beat without a connection stops the timer until the next start.
 */
#include "app/core/streams/service_time_stream.h"

#include <QMetaMethod>

namespace vorda {

ServiceTimeStream::ServiceTimeStream(std::chrono::milliseconds period, QObject *parent)
    : QObject(parent)
    , m_period(period)
{
    connect(&m_timer, &QTimer::timeout, this, &ServiceTimeStream::beat);
}

ServiceTimeStream &ServiceTimeStream::stream()
{
    start();
    return *this;
}

void ServiceTimeStream::start()
{
    // Starting an active QTimer begins its interval anew, so repeated calls would delay the beat.
    if (!m_timer.isActive())
        m_timer.start(m_period);
}

void ServiceTimeStream::stop()
{
    m_timer.stop();
}

void ServiceTimeStream::beat()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&ServiceTimeStream::tick))) {
        stop();
        return;
    }
    Q_EMIT tick(QDateTime::currentDateTime());
}

ServiceTimeStream &serviceTimeStream()
{
    static ServiceTimeStream *instance = new ServiceTimeStream;
    return *instance;
}

} // namespace vorda
