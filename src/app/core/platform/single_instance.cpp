/*
 * Decides by a lock file whether this process is the first instance, and lets a later start signal
 * the first one over a local socket. claim() either takes the lock and listens, or sends the raise
 * message and returns false. Both paths derive from m_folder, so two processes meet only when they
 * use the same folder.
 */
#include "app/core/platform/single_instance.h"

#include "app/core/utils/debug_log.h"

#include <QCoroLocalSocket>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vorda {

namespace {
const QString kTag = QStringLiteral("SingleInstance");
const QByteArray kRaise = QByteArrayLiteral("raise\n");
} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                : std::move(folder))
{
    // The platform may name no runtime folder.
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    // Runs before the members are destroyed, so the server stops listening while the lock is still
    // held.
    if (m_server)
        m_server->close();
}

QString SingleInstanceGuard::lockPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("tavro-vorda-station.lock"));
}

QString SingleInstanceGuard::serverName() const
{
    return QDir(m_folder).filePath(QStringLiteral("tavro-vorda-station.socket"));
}

QCoro::Task<bool> SingleInstanceGuard::claim(std::chrono::milliseconds contactTimeout)
{
    // The lock file cannot be created in a folder that does not exist.
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over.
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        co_await askRunningToRaise(contactTimeout);
        co_return false;
    }

    // The lock makes this the only instance; a socket file left by a crash goes.
    QLocalServer::removeServer(serverName());
    m_server = new QLocalServer(this);
    // Must precede listen(), which applies the access option.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged: claim() still returns true, but later starts cannot reach
    // this instance.
    if (!m_server->listen(serverName()))
        debugLog(kTag, QStringLiteral("listen: ") + m_server->errorString());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kRaise.trimmed()))
                    Q_EMIT raiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
    co_return true;
}

QCoro::Task<void> SingleInstanceGuard::askRunningToRaise(std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    // Each wait gets the full time-out, so with 2 s the three can take about 6 s together.
    if (!co_await qCoro(socket).waitForConnected(timeout)) {
        debugLog(kTag, QStringLiteral("running instance not reachable"));
        co_return;
    }
    socket.write(kRaise);
    co_await qCoro(socket).waitForBytesWritten(timeout);
    socket.disconnectFromServer();
    // The disconnect may already be complete, and then there is nothing left to wait for.
    if (socket.state() != QLocalSocket::UnconnectedState)
        co_await qCoro(socket).waitForDisconnected(timeout);
}

} // namespace vorda
