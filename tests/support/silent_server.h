#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vorda::test {

// A server on loopback that takes every connection and never answers: a print spooler or
// back office that hangs. Connections stay open until it goes.
class SilentServer {
public:
    SilentServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_held << socket;
        });
    }
    bool listening() const { return m_server.isListening(); }
    // "127.0.0.1:<port>"
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    bool wasAsked() const { return !m_held.isEmpty(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};

// Watches the UI loop while a call runs: a 10 ms timer records the longest gap between two
// of its ticks, so a call that blocks the loop shows as a long gap. `onTick` sees the time
// since the start at every tick.
class UiLoopWatch {
public:
    explicit UiLoopWatch(std::function<void(qint64)> onTick = {})
    {
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this, onTick = std::move(onTick)] {
            const qint64 now = m_clock.elapsed();
            m_longestGap = std::max(m_longestGap, now - m_lastTick);
            m_lastTick = now;
            ++m_ticks;
            if (onTick)
                onTick(now);
        });
        m_clock.start();
        m_ticker.start(10);
    }
    // Stops the watch and gives the time since it started.
    qint64 stop()
    {
        m_ticker.stop();
        return m_clock.elapsed();
    }
    qint64 longestGap() const { return m_longestGap; }
    int ticks() const { return m_ticks; }

private:
    QElapsedTimer m_clock;
    QTimer m_ticker;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    int m_ticks = 0;
};

} // namespace vorda::test
