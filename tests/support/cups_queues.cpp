/*
 * Drives the machine's real CUPS spooler for tests: queues are made, switched and removed through
 * the command line tools, while jobs are read back through libcups. add() notes each queue that
 * lpadmin accepted in m_added, and the destructor removes exactly those. A test asks unavailable()
 * first, because the other calls count on the tools, the driver and a running spooler.
 */
#include "support/cups_queues.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cups/cups.h>

#include <algorithm>

namespace vorda::test {

namespace {

const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// Where a CUPS tool is: lpadmin lives in /usr/sbin, which a user's PATH may lack.
QString toolPath(const QString &tool)
{
    const QString inPath = QStandardPaths::findExecutable(tool);
    // A search with explicit folders looks only in those, so the usual PATH has to be tried first.
    // The result is empty when neither has the tool, which is what unavailable() tests for.
    return inPath.isEmpty() ? QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin")}) : inPath;
}

// Runs one of the CUPS tools in the C locale; the failure's text when it did not succeed.
std::optional<QString> run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // unavailable() looks for the English words "is running" in lpstat's output, which a
    // translated message would not contain.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(toolPath(program), arguments);
    // Also false when the program could not be started at all, so that case ends here too, with
    // the process's own error text.
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(" did not finish: ") + process.errorString();
    // Handed over before the exit code is looked at, so the caller gets the output of a failed
    // tool as well.
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash is checked for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(process.readAllStandardError()).trimmed();
    return std::nullopt;
}

} // namespace

std::optional<QString> CupsTestQueues::unavailable()
{
    for (const char *tool : {"lpadmin", "lpstat", "cupsdisable", "cupsreject"}) {
        if (toolPath(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("CUPS is not installed here (no %1): real print queues cannot be made")
                .arg(QString::fromLatin1(tool));
    }
    if (!QFile::exists(kPpd))
        return QStringLiteral("the cups-pdf driver is not installed (%1)").arg(kPpd);
    QString status;
    // The returned failure is not needed: if lpstat gives no answer, status stays without the
    // expected words and the spooler counts as not running.
    run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status);
    if (!status.contains(QLatin1String("is running")))
        return QStringLiteral("no CUPS spooler is running here (scripts/test starts one)");
    return std::nullopt;
}

QString CupsTestQueues::mark()
{
    return QStringLiteral(" %1").arg(QCoreApplication::applicationPid());
}

QString CupsTestQueues::add(const QString &name, const QString &description, State state)
{
    const QString queue = QStringLiteral("VORDA_T%1_%2").arg(QCoreApplication::applicationPid()).arg(name);
    // -E after -p leaves the new queue enabled and accepting jobs, so the state asked for has to
    // be set by a second tool afterwards.
    if (auto failure = run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-D"), description + mark(),
                                     QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                                     QStringLiteral("-P"), kPpd, QStringLiteral("-o"),
                                     QStringLiteral("printer-is-shared=false")})) {
        m_error = *failure;
        return {};
    }
    // Noted before the state is set: if the next tool fails, add() returns an empty name but the
    // queue exists and the destructor must still remove it.
    m_added << queue;
    // A disabled queue still accepts jobs and only stops printing them, which is what keeps them
    // pending.
    const QString tool = state == State::holding ? QStringLiteral("cupsdisable") : QStringLiteral("cupsreject");
    if (auto failure = run(tool, {queue})) {
        m_error = *failure;
        return {};
    }
    return queue;
}

CupsTestQueues::~CupsTestQueues()
{
    // Removing a queue cancels and forgets its jobs.
    for (const QString &queue : std::as_const(m_added))
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
}

QList<SpooledJob> spooledJobs(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    // The 0 asks for the jobs of all users, not just the current one. On an error the count is
    // negative, so the loop does not run and the list is empty, as for a queue without jobs.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    QList<SpooledJob> found;
    for (int i = 0; i < count; ++i)
        found.append({jobs[i].id, QString::fromUtf8(jobs[i].dest), QString::fromUtf8(jobs[i].title)});
    cupsFreeJobs(count, jobs);
    // The spooler numbers jobs upwards as they come in, so order by id is order by age.
    std::sort(found.begin(), found.end(), [](const SpooledJob &a, const SpooledJob &b) { return a.id < b.id; });
    return found;
}

QString jobAttribute(int jobId, const char *name)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest() frees the request itself, so only the response is deleted below.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    // IPP_TAG_ZERO matches an attribute of any value type, so the name alone decides. The text is
    // copied into value before the response that holds it is deleted.
    if (ipp_attribute_t *attribute = ippFindAttribute(response, name, IPP_TAG_ZERO))
        value = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    ippDelete(response);
    return value;
}

} // namespace vorda::test
