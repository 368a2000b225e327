#pragma once

#include <QCoroTask>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace vorda {

// The single-instance guard: one station per user. The first instance holds a lock file
// and a local server in the user's runtime folder; a later start finds the lock taken,
// asks the running instance to come to the front through the server, and stands down.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live (default: the user's runtime folder).
    explicit SingleInstanceGuard(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this process is the first instance (it then listens for later starts).
    // False when another instance runs: that one has been asked to come to the front.
    QCoro::Task<bool> claim(std::chrono::milliseconds contactTimeout = std::chrono::seconds(2));

    QString lockPath() const;
    QString serverName() const;

Q_SIGNALS:
    // A later start asked this instance to show its window.
    void raiseRequested();

private:
    QCoro::Task<void> askRunningToRaise(std::chrono::milliseconds timeout);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace vorda
