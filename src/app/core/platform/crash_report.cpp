/*
 * Records failures as text files in one folder and posts them when an address is configured. A
 * fatal signal writes straight to a path prepared by start, while std::terminate and failed tasks
 * go through writeReport, which builds the full text from the shared state. Breadcrumbs are
 * collected only between start and stop and end up in the reports written by writeReport.
 * sendPending works from the files alone, so it also picks up what earlier runs left behind.
 */
#include "app/core/platform/crash_report.h"

#include "app/core/http/http_client.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/version.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <csignal>
#include <cstring>
#include <deque>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("CrashReporter");
constexpr int kBreadcrumbs = 20;
// The index of a signal here is also the index of its saved action in g_previousActions.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

struct ReporterState {
    bool started = false;
    QString folder;
    CrashReportSettings settings;
    std::deque<QString> breadcrumbs;
    std::terminate_handler previousTerminate = nullptr;
    // Non-null once the button watcher is installed, which keeps bindToUi from adding a second
    // one.
    QObject *uiBinding = nullptr;
};

ReporterState &state()
{
    static ReporterState s;
    return s;
}

// Prepared at start so the signal handler only makes async-signal-safe calls.
char g_signalReportPath[4096];
// Set as soon as a crash is being recorded. A further fatal signal then skips the report and goes
// directly to the default action.
volatile std::sig_atomic_t g_inFatal = 0;
struct sigaction g_previousActions[std::size(kSignals)];

// write may accept only part of the text, so the loop continues from where it stopped. An error or
// a zero result ends the output there.
void writeAll(int fd, const char *text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= std::size_t(n);
    }
}

// Formats without stdio, which is not allowed in a signal handler. Digits are stored from the end
// of the buffer backwards: for -45, '5' goes to index 22, '4' to 21 and '-' to 20, and the text is
// written from index 20.
void writeNumber(int fd, long value)
{
    char digits[24];
    int i = sizeof(digits) - 1;
    digits[i] = '\0';
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest long value from overflowing.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v && i > 1);
    if (negative)
        digits[--i] = '-';
    writeAll(fd, digits + i);
}

// The signal being handled stays blocked while this runs, so the raise at the end takes effect
// when the handler returns, by then with the default action in place.
extern "C" void onFatalSignal(int signal)
{
    if (!g_inFatal) {
        g_inFatal = 1;
        const int fd = ::open(g_signalReportPath, O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd >= 0) {
            writeAll(fd, "kind: signal\nsignal: ");
            writeNumber(fd, signal);
            writeAll(fd, "\npid: ");
            writeNumber(fd, long(::getpid()));
            writeAll(fd, "\ntrace:\n");
            void *frames[64];
            // backtrace_symbols_fd writes straight to the descriptor and, unlike
            // backtrace_symbols, does not call malloc, whose heap may be damaged or locked at this
            // point.
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // Let the system end the process as it would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate()
{
    QString text = QStringLiteral("terminate called");
    // terminate is also reached with no exception in flight, for example when a joinable
    // std::thread is destroyed; the text above then stands.
    if (std::exception_ptr error = std::current_exception())
        text = QStringLiteral("uncaught exception: ") + describeException(error);
    CrashReporter::writeReport(QStringLiteral("terminate"), text);
    // The abort that follows is the same crash: no second report from the signal handler.
    g_inFatal = 1;
    std::abort();
}

QString reportText(const QString &kind, const QString &text)
{
    const ReporterState &s = state();
    QStringList lines;
    lines << QStringLiteral("kind: ") + kind;
    lines << QStringLiteral("time: ") + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    lines << QStringLiteral("version: ") + appVersion();
    if (s.settings.sendPersonalContext) {
        lines << QStringLiteral("program: ") + QCoreApplication::applicationFilePath();
        if (!s.breadcrumbs.empty()) {
            lines << QStringLiteral("pressed:");
            for (const QString &crumb : s.breadcrumbs)
                lines << QStringLiteral("  ") + crumb;
        }
    }
    lines << QStringLiteral("failure:") << text;
    // Scrubbing the joined text covers the path, the labels and the failure in one pass.
    return CrashReporter::scrub(lines.join(QLatin1Char('\n'))) + QLatin1Char('\n');
}

// Watches presses of buttons for breadcrumbs; only their labels are kept.
class ButtonWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress) {
            if (auto *button = qobject_cast<QAbstractButton *>(watched)) {
                // Releasing after dragging the pointer off the button is not a click, so the
                // release counts only while the pointer is over it.
                if (event->type() == QEvent::MouseButtonRelease && button->underMouse())
                    CrashReporter::addBreadcrumb(button->text());
            }
        }
        // The filter sits on the application object, so returning true would swallow the event for
        // its receiver.
        return false;
    }
};

} // namespace

CrashReportSettings CrashReporter::readSettings(const QString &configFile)
{
    CrashReportSettings settings;
    QFile file(configFile);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    // Malformed JSON yields an empty object and so ends like a missing file: no address, and the
    // other setting at its default.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    const QUrl address(object.value(QStringLiteral("address")).toString(), QUrl::StrictMode);
    if (address.isValid() && (address.scheme() == QLatin1String("https")
                              || address.scheme() == QLatin1String("http")))
        settings.address = address;
    return settings;
}

void CrashReporter::start(const QString &reportFolder, CrashReportSettings settings)
{
    ReporterState &s = state();
    // Without this stop, a second start would save the reporter's own handlers as the previous
    // ones, and stop could no longer restore the originals.
    if (s.started)
        stop();
    s.started = true;
    s.folder = reportFolder;
    s.settings = std::move(settings);
    QDir().mkpath(reportFolder);

    // The name is fixed now because the handler cannot format one. It matches the crash-*.txt
    // pattern, so pendingReports finds the file on a later run.
    const QByteArray path = QDir(reportFolder)
                                .filePath(QStringLiteral("crash-%1-signal.txt")
                                              .arg(QCoreApplication::applicationPid()))
                                .toLocal8Bit();
    std::memset(g_signalReportPath, 0, sizeof(g_signalReportPath));
    // Copying one byte less than the buffer holds leaves the final zero from memset in place.
    std::strncpy(g_signalReportPath, path.constData(), sizeof(g_signalReportPath) - 1);
    g_inFatal = 0;
    // The first backtrace() loads its library; do it now, not inside the handler.
    void *frame[1];
    ::backtrace(frame, 1);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        // The action falls back to the default on entry, so the same signal raised again does not
        // re-enter the handler.
        action.sa_flags = SA_RESETHAND;
        sigaction(kSignals[i], &action, &g_previousActions[i]);
    }
    s.previousTerminate = std::set_terminate(onTerminate);
    // The report is on disk before the send is launched, so a failed send leaves it pending.
    setUnawaitedFailureHandler([](const QString &tag, std::exception_ptr error) {
        writeReport(QStringLiteral("task"), tag, error);
        if (state().settings.address)
            launchTask(sendPending(), kTag);
    });
}

void CrashReporter::stop()
{
    ReporterState &s = state();
    if (!s.started)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previousActions[i], nullptr);
    std::set_terminate(s.previousTerminate);
    setUnawaitedFailureHandler({});
    // Destroying the watcher also removes it from the application's event filters.
    delete s.uiBinding;
    s.uiBinding = nullptr;
    s.breadcrumbs.clear();
    // Folder and settings are kept, so writeReport and pendingReports still work after a stop.
    s.started = false;
}

bool CrashReporter::isStarted()
{
    return state().started;
}

QString CrashReporter::reportFolder()
{
    return state().folder;
}

QString CrashReporter::writeReport(const QString &kind, const QString &text)
{
    const ReporterState &s = state();
    if (s.folder.isEmpty())
        return {};
    QDir().mkpath(s.folder);
    // The UTC time comes first so that names sort by age; the UUID separates reports made within
    // the same second.
    const QString path = QDir(s.folder).filePath(
        QStringLiteral("crash-%1-%2.txt")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                 QUuid::createUuid().toString(QUuid::WithoutBraces)));
    // QSaveFile writes to a temporary file and renames it on commit, so pendingReports does not
    // see a half-written report under its final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(reportText(kind, text).toUtf8());
    if (!file.commit())
        return {};
    return path;
}

QString CrashReporter::writeReport(const QString &kind, const QString &tag, std::exception_ptr error)
{
    return writeReport(kind, QStringLiteral("[%1] %2").arg(tag, describeException(error)));
}

void CrashReporter::addBreadcrumb(const QString &text)
{
    ReporterState &s = state();
    if (!s.started || !s.settings.sendPersonalContext || text.isEmpty())
        return;
    // Labels are cut to 80 characters, and the 21st crumb pushes out the oldest.
    s.breadcrumbs.push_back(text.left(80));
    while (s.breadcrumbs.size() > std::size_t(kBreadcrumbs))
        s.breadcrumbs.pop_front();
}

void CrashReporter::bindToUi()
{
    ReporterState &s = state();
    if (!s.started || s.uiBinding || !QCoreApplication::instance())
        return;
    s.uiBinding = new ButtonWatcher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(s.uiBinding);
}

// Sorting by name puts timestamped reports oldest first; signal reports carry a process id instead
// and fall wherever its digits place them.
QStringList CrashReporter::pendingReports()
{
    const ReporterState &s = state();
    if (s.folder.isEmpty())
        return {};
    QStringList paths;
    const QDir dir(s.folder);
    for (const QString &name : dir.entryList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

QCoro::Task<void> CrashReporter::sendPending()
{
    // Copied, because start may replace the settings while this coroutine is suspended.
    const std::optional<QUrl> address = state().settings.address;
    if (!address)
        co_return;
    HttpClient client({.baseUrl = {},
                       .connectTimeout = std::chrono::seconds(10),
                       .receiveTimeout = std::chrono::seconds(30)});
    for (const QString &path : pendingReports()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        HttpRequest request;
        request.method = HttpMethod::post;
        // The complete address travels as the path, which is why the client above has an empty
        // base URL.
        request.path = address->toString();
        request.body = file.readAll();
        request.setHeader("Content-Type", "text/plain; charset=utf-8");
        file.close();
        std::exception_ptr failure;
        try {
            co_await client.send(request);
        } catch (...) {
            failure = std::current_exception();
        }
        // The first failure ends the whole run, so this report and the ones after it stay on disk.
        if (failure) {
            // Kept for the next start.
            debugLog(kTag, QStringLiteral("send: ") + describeException(failure));
            co_return;
        }
        // Reached only when send finished without throwing; removing the file earlier could lose
        // the report.
        QFile::remove(path);
    }
}

// Each pattern keeps its first group, the key or prefix, and replaces only the value. "Bearer abc"
// becomes "Bearer [removido]", "token=abc&x=1" becomes "token=[removido]&x=1", and a JSON array
// such as "tokens": ["a","b"] becomes the single string "[removido]".
QString CrashReporter::scrub(const QString &text)
{
    static const QRegularExpression bearer(QStringLiteral("(Bearer\\s+)[^\\s\"',;]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression queryTokens(
        QStringLiteral("((?:Tokens|token|identificacao)=)[^&\\s\"']+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsonSecrets(
        QStringLiteral("(\"(?:tokens?|identificacao|senha|password)\"\\s*:\\s*)(\\[[^\\]]*\\]|\"[^\"]*\")"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(bearer, QStringLiteral("\\1[removido]"));
    out.replace(queryTokens, QStringLiteral("\\1[removido]"));
    out.replace(jsonSecrets, QStringLiteral("\\1\"[removido]\""));
    return out;
}

} // namespace vorda
