// Failing requests, round after round, through every layer that sends them: the bare
// client, EndPoint, server setup's connection test and the setup form's Enter. A failure
// path that frees something twice or too early corrupts the heap only now and then; many
// rounds make it show (and the sanitizer build names it at once).

#include "app/core/access/end_point.h"
#include "app/core/access/error_map.h"
#include "app/core/http/http_client.h"
#include "app/core/session/session_test_fixture.h"
#include "app/core/store/client_memory.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/initial/initial_repository.h"
#include "app/modules/initial/server_setup_form.h"
#include "design/atoms/app_textfield_atom.h"
#include "app/modules/screen_harness.h"
#include "fakes/unaccepting_listener.h"
#include "support/async_wait.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeBackOffice;
using fakes::FakeScript;
using fakes::Json;

namespace {

// Rounds of each way of failing on each path.
constexpr int kRounds = 300;
// Rounds sent side by side where the layer allows it (the form runs one test at a time).
constexpr int kBatch = 30;

const QString kPath = QStringLiteral("/pessoas/pessoa");
const QString kStatus = QStringLiteral("/autenticar/identificacao/status");

enum class Failure { refused, dropped, receiveTimeout, connectTimeout };

// A loopback port that refuses every connection for as long as this lives: bound but never
// listening, so no other program's listener can take it meanwhile (a port merely probed
// and let go can be handed to a test running beside this one).
class RefusingPort {
public:
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Where a request fails the given way, with time-outs short enough for hundreds of rounds:
// the time-out that is meant to run out is `shortTimeout`, the others generous, so each
// round ends the same way however busy the machine is.
class FailingServer {
public:
    FailingServer(Failure failure, FakeBackOffice &office, const QByteArray &method, const QString &path,
                  std::chrono::milliseconds shortTimeout = 20ms)
        : m_failure(failure)
        , m_office(office)
        , m_method(method)
        , m_path(path)
    {
        switch (failure) {
        case Failure::refused:
            m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_refusing.port());
            break;
        case Failure::dropped:
            office.script(method, path, {.mode = FakeScript::Mode::dropAfterRead, .times = std::nullopt});
            m_baseUrl = office.baseUrl();
            break;
        case Failure::receiveTimeout:
            office.script(method, path, {.mode = FakeScript::Mode::neverReply, .times = std::nullopt});
            m_baseUrl = office.baseUrl();
            m_receive = shortTimeout;
            break;
        case Failure::connectTimeout:
            m_listener = std::make_unique<fakes::UnacceptingListener>();
            m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_listener->port());
            m_connect = shortTimeout;
            break;
        }
        office.clearRequests();
    }

    bool isReady() const { return m_failure != Failure::connectTimeout || m_listener->port() != 0; }
    const QString &baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds connectTimeout() const { return m_connect; }
    std::chrono::milliseconds receiveTimeout() const { return m_receive; }

    // Requests that reached the server: each round's exactly once where the server is
    // reached at all, never a repeat.
    qsizetype requestsSeen() const { return m_office.requestsTo(m_method, m_path).size(); }
    qsizetype requestsExpected(int rounds) const
    {
        return m_failure == Failure::dropped || m_failure == Failure::receiveTimeout ? rounds : 0;
    }

private:
    Failure m_failure;
    FakeBackOffice &m_office;
    QByteArray m_method;
    QString m_path;
    QString m_baseUrl;
    RefusingPort m_refusing;
    std::unique_ptr<fakes::UnacceptingListener> m_listener;
    std::chrono::milliseconds m_connect = 5s;
    std::chrono::milliseconds m_receive = 5s;
};

HttpFailureKind kindOf(Failure failure)
{
    switch (failure) {
    case Failure::refused:
    case Failure::dropped:
        return HttpFailureKind::connectionError;
    case Failure::receiveTimeout:
        return HttpFailureKind::receiveTimeout;
    case Failure::connectTimeout:
        return HttpFailureKind::connectTimeout;
    }
    return HttpFailureKind::unknown;
}

void addFailureRows(bool withMethods)
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QByteArray>("method");
    const std::pair<const char *, Failure> failures[] = {
        {"refused port", Failure::refused},
        {"reply dropped", Failure::dropped},
        {"receive time-out", Failure::receiveTimeout},
        {"connect time-out", Failure::connectTimeout},
    };
    for (const auto &[name, failure] : failures) {
        QTest::addRow("%s, GET", name) << failure << QByteArray("GET");
        if (withMethods)
            QTest::addRow("%s, POST", name) << failure << QByteArray("POST");
    }
}

// Runs attempt(round) for every round, kBatch rounds side by side (many failing transfers
// in the client at once, and the time-out rounds do not add up), and hands back how each
// round ended.
template <typename Attempt>
QStringList runRounds(Attempt &attempt)
{
    QStringList endings;
    for (int first = 0; first < kRounds; first += kBatch) {
        std::vector<QCoro::Task<QString>> batch;
        for (int round = first; round < std::min(first + kBatch, kRounds); ++round)
            batch.push_back(attempt(round));
        for (QCoro::Task<QString> &task : batch)
            endings << test::waitFor(std::move(task));
    }
    return endings;
}

void expectEveryRound(const QStringList &endings, const QString &expected)
{
    QCOMPARE(endings.size(), kRounds);
    for (qsizetype round = 0; round < endings.size(); ++round) {
        if (endings[round] != expected) {
            QFAIL(qPrintable(QStringLiteral("round %1 ended with %2 instead of %3")
                                 .arg(round)
                                 .arg(endings[round], expected)));
        }
    }
}

void type(AppTextfieldAtom *field, const QString &text)
{
    QWidget *editor = field->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestFailingRequests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().reset(); }

    void client_data() { addFailureRows(true); }
    void client()
    {
        QFETCH(Failure, failure);
        QFETCH(QByteArray, method);
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        const FailingServer server(failure, office, method, kPath);
        QVERIFY(server.isReady());
        const HttpClient client({.baseUrl = server.baseUrl(),
                                 .connectTimeout = server.connectTimeout(),
                                 .receiveTimeout = server.receiveTimeout()});
        auto attempt = [&](int round) -> QCoro::Task<QString> {
            HttpRequest request{.method = method == "GET" ? HttpMethod::get : HttpMethod::post, .path = kPath};
            if (method == "POST")
                request.body = QByteArray::fromStdString(Json{{"round", round}}.dump());
            try {
                co_await client.send(std::move(request));
            } catch (const HttpFailure &error) {
                co_return httpFailureKindName(error.kind());
            }
            co_return QStringLiteral("a reply");
        };
        expectEveryRound(runRounds(attempt), httpFailureKindName(kindOf(failure)));
        QCOMPARE(server.requestsSeen(), server.requestsExpected(kRounds));
    }

    void endPoint_data() { addFailureRows(true); }
    void endPoint()
    {
        QFETCH(Failure, failure);
        QFETCH(QByteArray, method);
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        test::addSignInRoute(office);
        test::StationStore store(office);
        test::bindAccessLayer(office.baseUrl());
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));

        const FailingServer server(failure, office, method, kPath);
        QVERIFY(server.isReady());
        test::bindAccessLayer(server.baseUrl(), {.connect = server.connectTimeout(), .receive = server.receiveTimeout()});
        const EndPoint endPoint(kPath);
        auto attempt = [&](int round) -> QCoro::Task<QString> {
            try {
                if (method == "GET") {
                    co_await endPoint.get<Json>();
                } else {
                    KRequestOptions<Json> options{.body = Json{{"round", round}}, .ignoreResponse = false};
                    co_await endPoint.post<Json>(std::move(options));
                }
            } catch (const ErrorMap &error) {
                const Json seen{{"status", error.map().value("status", Json(0))}, {"uncertain", error.uncertain()}};
                co_return QString::fromStdString(seen.dump());
            }
            co_return QStringLiteral("a reply");
        };
        // No reply came, so no status; whether the server acted on the request is unknown
        // unless the connection was never made.
        const Json expected{{"status", nullptr}, {"uncertain", failure != Failure::connectTimeout}};
        expectEveryRound(runRounds(attempt), QString::fromStdString(expected.dump()));
        QCOMPARE(server.requestsSeen(), server.requestsExpected(kRounds));
        test::waitFor(VordaSession::clear());
    }

    void connectionTest_data() { addFailureRows(false); }
    void connectionTest()
    {
        QFETCH(Failure, failure);
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        test::StationStore store(office);
        const FailingServer server(failure, office, "GET", kStatus);
        QVERIFY(server.isReady());
        test::waitFor(ClientMemory::write(ClientKeys::baseUrl, server.baseUrl()));
        auto attempt = [&](int) -> QCoro::Task<QString> {
            const bool accepted =
                co_await InitialRepository::testConnection(server.connectTimeout(), server.receiveTimeout());
            co_return accepted ? QStringLiteral("accepted") : QStringLiteral("refused");
        };
        expectEveryRound(runRounds(attempt), QStringLiteral("refused"));
        QCOMPARE(server.requestsSeen(), server.requestsExpected(kRounds));
    }

    // Enter on the form, as a user keeps trying: the first round saves the typed setup,
    // every later one also puts the earlier (same) setup back after the refusal.
    void setupFormEnter_data() { addFailureRows(false); }
    void setupFormEnter()
    {
        QFETCH(Failure, failure);
        test::ScreenHarness h(RouteTable{{QStringLiteral("/initial/"), [] { return new InitialPage; }}});
        // Every failure reads the same on the form, so its time-outs can be shorter still.
        const FailingServer server(failure, *h.office, "GET", kStatus, 2ms);
        QVERIFY(server.isReady());

        ServerSetupServices &services = ServerSetupServices::instance();
        struct Restore {
            ServerSetupServices &services;
            std::function<QCoro::Task<bool>()> saved = services.testConnection;
            ~Restore() { services.testConnection = saved; }
        } restore{services};
        services.testConnection = [connect = server.connectTimeout(), receive = server.receiveTimeout()] {
            return InitialRepository::testConnection(connect, receive);
        };

        auto *page = qobject_cast<InitialPage *>(h.push(QStringLiteral("/initial/")));
        QVERIFY(page);
        ServerSetupForm *form = page->form();
        QTRY_COMPARE_WITH_TIMEOUT(form->window()->focusWidget(), form->addressField()->editor(), 5000);
        const QString address = server.baseUrl().mid(QStringLiteral("http://").size());
        type(form->addressField(), address);
        type(form->accountField(), QStringLiteral("demo"));
        const QString refusal = QStringLiteral(
            "Não foi possível conectar em %1 com a conta \"demo\". Verifique o endereço, a porta, a conta e se "
            "o Tavro Ledrano está em execução e atualizado para o acesso seguro do Vorda. A conta será validada "
            "ao entrar.")
                                    .arg(server.baseUrl());

        QSignalSpy finished(form, &ServerSetupForm::testFinished);
        for (int round = 0; round < kRounds; ++round) {
            QTest::keyClick(form->accountField()->editor(), Qt::Key_Return);
            QVERIFY2(finished.size() == round + 1 || finished.wait(10000),
                     qPrintable(QStringLiteral("round %1 never finished").arg(round)));
            QCOMPARE(finished.last().first().toBool(), false);
            QCOMPARE(form->errorText(), refusal);
            QVERIFY(!form->isTesting());
        }
        QCOMPARE(h.topName(), QStringLiteral("/initial/"));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::baseUrl)), server.baseUrl());
        QCOMPARE(server.requestsSeen(), server.requestsExpected(kRounds));
    }
};

QTEST_MAIN(TestFailingRequests)
#include "tst_failing_requests.moc"
