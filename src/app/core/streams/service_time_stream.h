#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace vorda {

// The one-second clock of the elapsed service times on the table cards. It runs only
// while somebody listens to tick(): it stops on the first beat without a listener and
// starts again when stream() is asked for.
class ServiceTimeStream : public QObject {
    Q_OBJECT
public:
    explicit ServiceTimeStream(std::chrono::milliseconds period = std::chrono::seconds(1),
                               QObject *parent = nullptr);

    // Starts the clock when stopped and gives the object whose tick() to listen to.
    ServiceTimeStream &stream();
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The current local date and time, once a beat.
    void tick(const QDateTime &now);

private:
    void beat();

    std::chrono::milliseconds m_period;
    QTimer m_timer;
};

// The one clock, made on first use.
ServiceTimeStream &serviceTimeStream();

} // namespace vorda
