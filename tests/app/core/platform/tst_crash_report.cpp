/*
 * Checks the crash reporter from configuration to delivery: reading its settings, writing reports
 * for failed tasks and for dying processes, stripping secrets and posting what is pending. Reports
 * are files in a directory, and pendingReports() lists those not yet delivered. Tests that write
 * reports first call start() with a new temporary directory, and cleanup() stops the reporter
 * before that directory goes.
 */
#include "app/core/platform/crash_report.h"
#include "app/core/utils/launch_task.h"
#include "support/async_wait.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorda;
using namespace std::chrono_literals;

namespace {
QString readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The sleep makes the exception come after the coroutine has suspended, when the code that
// launched it has moved on. Its message carries a bearer token and a Tokens value, the two secrets
// the report must not contain.
QCoro::Task<void> failingTask()
{
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("falhou com Authorization: Bearer abc.def.ghi e Tokens=segredo");
}
} // namespace

class TestCrashReport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        CrashReporter::stop();
        m_dir.reset();
    }

    // A null QByteArray stands for a missing file. A missing file, a missing address and text that
    // is no usable address all have to give no address rather than an error.
    void settingsFromConfiguration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("address");
        QTest::newRow("no file") << QByteArray() << QString();
        QTest::newRow("no address") << QByteArray("{}") << QString();
        QTest::newRow("not an address") << QByteArray("{\"address\":\"nada\"}") << QString();
        QTest::newRow("address") << QByteArray("{\"address\":\"https://relatos.exemplo/api\"}")
                                 << "https://relatos.exemplo/api";
    }
    void settingsFromConfiguration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, address);
        const QString path = m_dir->filePath("crashreport.json");
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        const CrashReportSettings settings = CrashReporter::readSettings(path);
        QCOMPARE(settings.address.has_value(), !address.isEmpty());
        if (settings.address)
            QCOMPARE(settings.address->toString(), address);
        // No row sets this option, so it must be on by default, even without a file.
        QVERIFY(settings.sendPersonalContext);
    }

    void failedTaskIsReportedWithoutSecrets()
    {
        CrashReporter::start(m_dir->filePath("reports"), {});
        CrashReporter::addBreadcrumb(QStringLiteral("FECHAR"));
        // Must be registered before the task fails, and it also demands the message: the test
        // fails if the line with the task's name is never logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[refresh\\]>> falhou"));
        launchTask(failingTask(), QStringLiteral("refresh"));
        // qWaitFor runs the event loop, without which the task's timer would not fire.
        QVERIFY(QTest::qWaitFor([] { return !CrashReporter::pendingReports().isEmpty(); }, 2000));
        const QString report = readAll(CrashReporter::pendingReports().first());
        QVERIFY(report.contains("kind: task"));
        QVERIFY(report.contains("[refresh] falhou"));
        QVERIFY(report.contains("FECHAR"));
        QVERIFY(!report.contains("abc.def.ghi"));
        QVERIFY(!report.contains("segredo"));
        // Without an address it stays on disk.
        test::waitFor(CrashReporter::sendPending());
        QCOMPARE(CrashReporter::pendingReports().size(), 1);
    }

    // Each row pairs a text with one piece of it that must be gone after scrubbing, covering
    // header, query string and JSON forms.
    void scrubbing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::newRow("bearer") << "Authorization: Bearer eyJ.x.y" << "eyJ.x.y";
        QTest::newRow("query tokens") << "/vendas?Tokens=aaa&Tokens=bbb" << "aaa";
        QTest::newRow("json tokens") << "{\"tokens\":[\"t1\",\"t2\"],\"x\":1}" << "t1";
        QTest::newRow("identification") << "{\"identificacao\":\"1234\"}" << "1234";
    }
    void scrubbing()
    {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QVERIFY(!CrashReporter::scrub(text).contains(secret));
    }

    // A small local server plays the receiver. It shares this thread with the sender, so both
    // advance only while waitFor lets events run.
    void reportsGoToTheConfiguredAddress()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is read back for the address below.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QByteArray received;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                // A request may arrive in several pieces, so they are gathered and the answer
                // waits until the report's kind has come in.
                received += socket->readAll();
                if (received.contains("kind: startup")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
        });
        CrashReportSettings settings;
        settings.address = QUrl(QStringLiteral("http://127.0.0.1:%1/reports").arg(server.serverPort()));
        CrashReporter::start(m_dir->filePath("reports"), settings);
        CrashReporter::writeReport(QStringLiteral("startup"), QStringLiteral("boom"));
        QCOMPARE(CrashReporter::pendingReports().size(), 1);
        test::waitFor(CrashReporter::sendPending());
        QVERIFY(received.startsWith("POST /reports"));
        QVERIFY(received.contains("boom"));
        // The successful answer is what takes the report off the pending list: 1 before sending, 0
        // after.
        QCOMPARE(CrashReporter::pendingReports().size(), 0);
    }

    // Both ends kill the process, so they happen in a forked child while the parent inspects the
    // directory afterwards.
    void fatalSignalAndTerminateWriteReports_data()
    {
        QTest::addColumn<bool>("terminate");
        QTest::addColumn<QString>("kind");
        QTest::newRow("fatal signal") << false << "kind: signal";
        QTest::newRow("uncaught exception") << true << "kind: terminate";
    }
    void fatalSignalAndTerminateWriteReports()
    {
        QFETCH(bool, terminate);
        QFETCH(QString, kind);
        // Started before the fork, so the child inherits the installed handlers and the directory.
        CrashReporter::start(m_dir->filePath("reports"), {});
        const pid_t child = fork();
        if (child == 0) {
            if (terminate)
                std::terminate();
            std::raise(SIGSEGV);
            // Reached only if raise() returns. The child would then exit normally and the
            // WIFSIGNALED check would fail.
            _exit(0);
        }
        int status = 0;
        // The child must be finished before its report is read.
        waitpid(child, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        const QStringList reports = CrashReporter::pendingReports();
        // An uncaught exception also ends in a signal, yet it must leave a single report, of kind
        // terminate, not a second one for the signal.
        QCOMPARE(reports.size(), 1);
        QVERIFY(readAll(reports.first()).startsWith(kind));
    }
};

QTEST_MAIN(TestCrashReport)
#include "tst_crash_report.moc"
