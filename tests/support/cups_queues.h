#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorda::test {

// Print queues on the machine's CUPS spooler made for one test and removed again when the
// object goes away, with the spooler's own jobs removed along with them.
//
// The spooler is shared by every test program running at the same time (and by other
// checkouts' test runs): each object's queue names and descriptions carry this process's
// id, so two runs never match each other's queues.
class CupsTestQueues {
public:
    enum class State {
        // Takes jobs and keeps them pending without printing: the jobs stay on the queue
        // to be looked at, and go away with the queue.
        holding,
        // Refuses every job (cupsreject).
        rejecting,
    };

    CupsTestQueues() = default;
    ~CupsTestQueues();
    CupsTestQueues(const CupsTestQueues &) = delete;
    CupsTestQueues &operator=(const CupsTestQueues &) = delete;

    // Why queues cannot be made here (no CUPS tools, or no spooler running); none when
    // they can. Tests skip with this text.
    static std::optional<QString> unavailable();

    // This process's mark, added to names and descriptions: " <pid>".
    static QString mark();

    // Adds a cups-pdf queue "VORDA_T<pid>_<name>" described as "<description> <pid>" and
    // gives back its queue name; an empty text and the failure in error() when lpadmin
    // refused.
    QString add(const QString &name, const QString &description, State state = State::holding);

    const QString &error() const { return m_error; }

private:
    QStringList m_added;
    QString m_error;
};

// A job as the spooler keeps it.
struct SpooledJob {
    int id = 0;
    QString queue;
    QString title;
};

// Every job (pending or done) of the queue, oldest first.
QList<SpooledJob> spooledJobs(const QString &queue);

// One attribute of a job as the spooler keeps it (its first value as text); empty when
// the job does not carry it.
QString jobAttribute(int jobId, const char *name);

} // namespace vorda::test
