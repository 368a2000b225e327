/*
 * Drives HttpClient against a fake server and checks both ends of each exchange: what the caller
 * gets back and which requests the server recorded. init() makes a new FakeBackOffice before each
 * test; a test then scripts the paths that should misbehave, sends through a client pointed at the
 * fake, and waits for the coroutine to end. A failed request surfaces as a thrown HttpFailure,
 * which expectFailure turns into a value. The request counts matter as much as the results,
 * because they show that a write or a dropped read was not silently repeated. Two small
 * interceptors exercise the hooks that run before sending and after a failure.
 */
#include "app/core/http/http_client.h"
#include "fakes/fake_back_office.h"
#include "fakes/unaccepting_listener.h"
#include "support/async_wait.h"

#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;
using vorda::HttpClient;
using vorda::HttpClientOptions;
using vorda::HttpFailure;
using vorda::HttpFailureKind;
using vorda::HttpInterceptor;
using vorda::HttpMethod;
using vorda::HttpOutcomeStep;
using vorda::HttpReply;
using vorda::HttpRequest;
using vorda::HttpRequestStep;
using vorda::fakes::FakeBackOffice;
using vorda::fakes::FakeReply;
using vorda::fakes::FakeScript;
using vorda::fakes::Json;


// The macro specialises a Qt template, so it has to stay at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(HttpFailureKind)

namespace {

// Runs the request and hands back the failure it must end with.
HttpFailure expectFailure(const HttpClient &client, HttpRequest request)
{
    // Only HttpFailure is caught. Another exception type passes through and fails the test under
    // its own message.
    try {
        vorda::test::waitFor(client.send(std::move(request)));
    } catch (const HttpFailure &failure) {
        return failure;
    }
    // Success is the error here. QFAIL cannot be used, since it returns without a value and this
    // function must return one.
    throw std::runtime_error("the request did not fail");
}

// Comparing parsed values keeps the checks independent of the spacing the server used in its text.
Json jsonOf(const QByteArray &body)
{
    return Json::parse(body.constBegin(), body.constEnd());
}

// Answers GET "/local/answer" itself and refuses "/local/refuse", as a session layer does.
class LocalInterceptor : public HttpInterceptor {
public:
    // The request comes by value because a coroutine may outlive the caller's argument; the copy
    // lives in its frame. The client is left unnamed since nothing is sent from here.
    QCoro::Task<HttpRequestStep> onRequest(HttpRequest request, HttpClient) override
    {
        // The two local paths end at this step, so nothing goes out on the network for them.
        if (request.path == QLatin1String("/local/answer"))
            co_return HttpRequestStep::answer(HttpReply{200, {}, "{\"data\":\"local\"}", request});
        if (request.path == QLatin1String("/local/refuse")) {
            // The text given here is what the caller later reads from cause().
            co_return HttpRequestStep::refuse(HttpFailure(HttpFailureKind::cancel, request, {},
                                                          QStringLiteral("Sessão encerrada. Entre novamente.")));
        }
        // Any other path goes on with this header added, and the tests look for it in what the
        // fake received.
        request.setHeader("Authorization", "Bearer token-de-teste");
        co_return HttpRequestStep::next(std::move(request));
    }
};

// On a 401 carrying "codigoPermissao", sends the request again with a token for that
// code, at most three times, the way the permission challenge works.
class ChallengeInterceptor : public HttpInterceptor {
public:
    // Counts the resends made by this instance. The test keeps its own shared pointer to the
    // interceptor so that it can read the number afterwards.
    int challenges = 0;

    // The resend goes through the interceptors again, so a second 401 enters this method anew,
    // nested inside the first call. With a server that refuses each time, the calls see attempts
    // 0, 1 and 2 and send again, and the one that sees 3 gives up: four requests in all.
    QCoro::Task<HttpOutcomeStep> onError(HttpFailure failure, HttpClient client) override
    {
        // A missing entry gives an invalid QVariant, which toInt() reads as 0, so the first
        // failure needs no setup.
        const int attempts = failure.request().extras.value(QStringLiteral("attempts")).toInt();
        // A failure without a reply has an empty status, which also differs from 401, so timeouts
        // and dropped connections are passed on untouched.
        if (failure.status() != 401 || attempts >= 3)
            co_return HttpOutcomeStep::next(std::move(failure));
        ++challenges;
        HttpRequest again = failure.request();
        // The counter travels inside the request because the nested calls share no local state.
        // Without it the resends would have no end.
        again.extras.insert(QStringLiteral("attempts"), attempts + 1);
        // Earlier tokens are kept and the new one is added behind them, so the third resend
        // carries tok1, tok2 and tok3.
        QStringList tokens = again.queryValues(QStringLiteral("Tokens"));
        tokens.append(QStringLiteral("tok%1").arg(attempts + 1));
        again.setQueryValues(QStringLiteral("Tokens"), tokens);
        // These carry the outcome of the resend out of the try block. One of the two is filled
        // when it ends, unless an exception of another type leaves the coroutine.
        std::optional<HttpReply> reply;
        std::optional<HttpFailure> failed;
        try {
            reply = co_await client.send(again);
        } catch (const HttpFailure &error) {
            failed = error;
        }
        // The failure of the resend replaces the one that started it, so after several rounds the
        // caller sees the last answer from the server.
        if (failed)
            co_return HttpOutcomeStep::refuse(std::move(*failed));
        co_return HttpOutcomeStep::answer(std::move(*reply));
    }
};

} // namespace

// Qt Test calls the private slots in the order they are declared, with init() and cleanup() around
// each test and around each row of a table. A slot ending in _data fills the table for the slot of
// the same name.
class TestHttpClient : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so scripts and recorded requests do not carry over and the tests
    // can compare exact counts.
    std::unique_ptr<FakeBackOffice> m_office;

    // Whatever base URL the options hold is replaced, so callers use them for the other settings,
    // such as timeouts. Each call builds a new client; tests about kept connections hold one
    // client in a variable instead.
    HttpClient client(HttpClientOptions options = {}) const
    {
        options.baseUrl = m_office->baseUrl();
        return HttpClient(options);
    }

private Q_SLOTS:
    void init()
    {
        m_office = std::make_unique<FakeBackOffice>();
        // A port of 0 means the fake could not listen. A failure in init() keeps the test itself
        // from running.
        QVERIFY(m_office->listen() != 0);
        // This route is the normal answer for the write path. A script for the same path goes
        // before it, and once the script is used up the route answers again.
        m_office->addRoute("POST", QStringLiteral("/vendas/venda"), [](const auto &) {
            return FakeReply::data(Json{{"id", 991}});
        });
    }

    // Runs after a failed test too, so no fake outlives the test it was made for.
    void cleanup() { m_office.reset(); }

    void okReplyReachesCaller()
    {
        const HttpReply reply =
            vorda::test::waitFor(client().send({.path = QStringLiteral("/autenticar/identificacao/status")}));
        QCOMPARE(reply.status, 200);
        QVERIFY2(jsonOf(reply.body) == Json::parse(R"({"data":{"identificacaoVorda":1}})"), jsonOf(reply.body).dump().c_str());
        // Only the start is compared, since a charset may follow the media type.
        QVERIFY(reply.header("content-type").startsWith("application/json"));
        // One recorded request shows that the client did not ask twice for a reply it already had.
        QCOMPARE(m_office->requestsTo("GET", QStringLiteral("/autenticar/identificacao/status")).size(), 1);
    }

    void requestCarriesHeadersAndBody()
    {
        const QByteArray body = R"({"conta":"demo","itens":[{"produtoId":101,"quantidade":2}]})";
        vorda::test::waitFor(client().send({.method = HttpMethod::post,
                               .path = QStringLiteral("/vendas/venda"),
                               .headers = {{"X-Estacao", "caixa-01"}},
                               .body = body}));
        const auto sent = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        QCOMPARE(sent.size(), 1);
        // The body must arrive byte for byte, so it is compared as bytes and not as parsed JSON.
        QCOMPARE(sent[0].body, body);
        QCOMPARE(sent[0].header("X-Estacao"), QByteArray("caixa-01"));
        // The request sets no content type, so this value comes from the client.
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        // curl can add "Expect: 100-continue" to larger bodies and then hold the body back until
        // the server agrees. The header must not appear.
        QVERIFY(sent[0].header("Expect").isEmpty());
    }

    void queryIsEncodedInOrder()
    {
        // A repeated name must keep both values in their order, and the pairs must not be sorted.
        // The "busca" value has a blank, a plus and an accent: the blank becomes %20, the plus %2B
        // and "ã" its two UTF-8 bytes, %C3%A3. A bare plus would be read as a blank by form
        // decoders.
        HttpRequest request{.path = QStringLiteral("/autenticar/identificacao/status"),
                            .query = {{QStringLiteral("Tokens"), QStringLiteral("a")},
                                      {QStringLiteral("Tokens"), QStringLiteral("b")},
                                      {QStringLiteral("busca"), QStringLiteral("arroz + feijão")},
                                      {QStringLiteral("EmpresaId"), QStringLiteral("1")}}};
        vorda::test::waitFor(client().send(request));
        const auto sent = m_office->requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].rawQuery,
                 QByteArray("Tokens=a&Tokens=b&busca=arroz%20%2B%20feij%C3%A3o&EmpresaId=1"));
        // Reading the values back on the server side shows that the encoding loses nothing.
        QCOMPARE(sent[0].queryValues(QStringLiteral("Tokens")), QStringList({"a", "b"}));
        QCOMPARE(sent[0].queryValues(QStringLiteral("busca")), QStringList({"arroz + feijão"}));
    }

    // A path may carry a query its caller encoded: escapes go as they are, a lone "%" is
    // encoded, blanks and other characters are encoded.
    void pathKeepsItsEscapes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("rawQuery");
        // %26 and %3D must stay encoded: the value of NumeroMesa is the whole text
        // "7&EmpresaId=2". Decoding it on the way would give the server a second parameter,
        // EmpresaId=2.
        QTest::newRow("encoded value") << "/autenticar/identificacao/status?NumeroMesa=7%26EmpresaId%3D2&Sort=id:asc"
                                       << QByteArray("NumeroMesa=7%26EmpresaId%3D2&Sort=id:asc");
        // An escape needs two hex digits after the percent sign. In "10%&x" an ampersand follows
        // and "%4" ends after one digit, so both signs become %25, giving "10%25" and "%254".
        QTest::newRow("lone percent") << "/autenticar/identificacao/status?desconto=10%&x=%4" << QByteArray("desconto=10%25&x=%254");
        // Both kinds meet in one value: the escaped "ã" is left alone, while the raw blank and "í"
        // are encoded.
        QTest::newRow("blank and accent") << "/autenticar/identificacao/status?nome=Jo%C3%A3o Luís"
                                          << QByteArray("nome=Jo%C3%A3o%20Lu%C3%ADs");
    }
    void pathKeepsItsEscapes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, rawQuery);
        vorda::test::waitFor(client().send({.path = path}));
        const auto sent = m_office->requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].rawQuery, rawQuery);
    }

    void badStatusKeepsStatusAndBody()
    {
        // With no count given, the script serves one request and then the normal route is back.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.reply = FakeReply::json(400, Json{{"Message", "Mesa já está fechada."}})});
        const HttpFailure failure = expectFailure(
            client(), {.method = HttpMethod::post, .path = QStringLiteral("/vendas/venda"), .body = "{}"});
        QCOMPARE(failure.kind(), HttpFailureKind::badResponse);
        QCOMPARE(failure.status(), std::optional<int>(400));
        QVERIFY2(jsonOf(failure.reply()->body) == Json::parse(R"({"Message":"Mesa já está fechada."})"), jsonOf(failure.reply()->body).dump().c_str());
        // The server did answer, so there is no transport error to tell, and the outcome of the
        // write is known.
        QVERIFY(failure.cause().isEmpty());
        QVERIFY(!failure.isUncertain());
        QCOMPARE(failure.request().path, QStringLiteral("/vendas/venda"));
    }

    void droppedPostArrivesOnceAndIsUncertain()
    {
        // An empty count keeps the script in force for every request to this path, so a retry
        // would be dropped and recorded as well, not answered by the normal route.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.mode = FakeScript::Mode::dropAfterRead, .times = std::nullopt});
        const QByteArray body = R"({"valor":150.75})";
        const HttpFailure failure = expectFailure(
            client(), {.method = HttpMethod::post, .path = QStringLiteral("/vendas/venda"), .body = body});
        QCOMPARE(failure.kind(), HttpFailureKind::connectionError);
        // The fake read the whole request before it dropped the connection. The caller cannot know
        // whether the sale was stored, which is what this flag tells it.
        QVERIFY(failure.isUncertain());
        QVERIFY(!failure.reply());
        QVERIFY2(!failure.cause().isEmpty(), failure.what());
        // Let anything late arrive before counting.
        QTest::qWait(200);
        const auto sent = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, body);
    }

    // A read that rides a kept connection the server then drops after reading it is not
    // sent again on a new one (curl would, on its own): the server may have acted on it.
    void droppedReadOnReusedConnectionArrivesOnce()
    {
        // One client for all three reads, since the kept connection belongs to what this test is
        // about.
        const HttpClient shared = client();
        const QString path = QStringLiteral("/autenticar/identificacao/status");
        vorda::test::waitFor(shared.send({.path = path}));
        // Set only after the first read, which has to succeed and leave its connection open for
        // the second.
        m_office->script("GET", path, {.mode = FakeScript::Mode::dropAfterRead});
        const HttpFailure failure = expectFailure(shared, {.path = path});
        QCOMPARE(failure.kind(), HttpFailureKind::connectionError);
        QVERIFY(failure.isUncertain());
        QVERIFY2(!failure.cause().isEmpty(), failure.what());
        QTest::qWait(200);
        const auto sent = m_office->requestsTo("GET", path);
        // One answered read and one dropped read. A hidden retry would make it three.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].peerPort, sent[0].peerPort); // it did ride the kept connection
        // The next read goes on a new connection and is answered.
        QCOMPARE(vorda::test::waitFor(shared.send({.path = path})).status, 200);
    }

    void receiveTimeout_data()
    {
        // The mode travels through the table as an int and is cast back in the test, so the enum
        // need not be a table type itself.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("never replies") << int(FakeScript::Mode::neverReply) << 0;
        // 1500 ms is five times the 300 ms limit set in the test, so a slow machine does not turn
        // the timeout into a reply.
        QTest::newRow("reply held past the limit") << int(FakeScript::Mode::reply) << 1500;
    }

    void receiveTimeout()
    {
        QFETCH(int, mode);
        QFETCH(int, delayMs);
        m_office->script("GET", QStringLiteral("/lento"),
                         {.mode = FakeScript::Mode(mode),
                          .reply = FakeReply::data(Json::array()),
                          .delay = std::chrono::milliseconds(delayMs)});
        const HttpFailure failure =
            expectFailure(client({.receiveTimeout = 300ms}), {.path = QStringLiteral("/lento")});
        QCOMPARE(failure.kind(), HttpFailureKind::receiveTimeout);
        // The request had gone out when the time ran out, so the server may have acted on it.
        QVERIFY(failure.isUncertain());
        QVERIFY(failure.cause().isEmpty());
        QVERIFY(!failure.reply());
    }

    void replyWithinTimeoutArrives()
    {
        // The counterpart of the timeout test: a reply held for 50 ms must pass under a limit of 2
        // s. The wide gap leaves room for a busy machine.
        m_office->script("GET", QStringLiteral("/lento"),
                         {.reply = FakeReply::data(Json::array()), .delay = 50ms});
        const HttpReply reply =
            vorda::test::waitFor(client({.receiveTimeout = 2s}).send({.path = QStringLiteral("/lento")}));
        QCOMPARE(reply.status, 200);
    }

    void connectTimeout()
    {
        vorda::fakes::UnacceptingListener listener;
        QVERIFY(listener.port() != 0);
        // Built by hand, because client() would point it at the fake and not at this listener.
        HttpClient slow({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(listener.port()),
                         .connectTimeout = 300ms});
        const HttpFailure failure = expectFailure(slow, {.method = HttpMethod::post,
                                                         .path = QStringLiteral("/vendas/venda"),
                                                         .body = "{}"});
        QCOMPARE(failure.kind(), HttpFailureKind::connectTimeout);
        // Without a connection no byte of the body was sent, so even a POST is known not to have
        // been carried out.
        QVERIFY(!failure.isUncertain());
    }

    void refusedPort()
    {
        QTcpServer closed;
        // Port 0 lets the system choose a free port. Closing the server again leaves a port number
        // on which nobody listens, so the connection is refused at once instead of timing out.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        HttpClient refused({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port)});
        const HttpFailure failure = expectFailure(refused, {.path = QStringLiteral("/x")});
        QCOMPARE(failure.kind(), HttpFailureKind::connectionError);
        // A connection error counts as uncertain here too, unlike the connect timeout above.
        QVERIFY(failure.isUncertain());
        // The system's words, in the process's message locale ("Conexão recusada" under pt_BR).
        QVERIFY2(failure.cause().contains(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))), qPrintable(failure.cause()));
    }

    void writesUseFreshConnections()
    {
        // The order read, read, write, write, read puts each pair of neighbours to the test on a
        // single client. The peer port seen by the server tells the connections apart: the same
        // port means the same connection.
        const HttpClient shared = client();
        const HttpRequest read{.path = QStringLiteral("/autenticar/identificacao/status")};
        const HttpRequest write{.method = HttpMethod::post, .path = QStringLiteral("/vendas/venda"),
                                .body = "{}"};
        vorda::test::waitFor(shared.send(read));
        vorda::test::waitFor(shared.send(read));
        vorda::test::waitFor(shared.send(write));
        vorda::test::waitFor(shared.send(write));
        vorda::test::waitFor(shared.send(read));
        const auto sent = m_office->requests();
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent[1].peerPort, sent[0].peerPort);  // reads reuse
        QVERIFY(sent[2].peerPort != sent[1].peerPort); // a write never rides a used one
        QVERIFY(sent[3].peerPort != sent[2].peerPort); // nor is its own kept
        // The last read is compared only with the write before it. It must not ride that
        // connection, but which other one it takes is left open.
        QVERIFY(sent[4].peerPort != sent[3].peerPort);
    }

    void interceptorAnswersAndRefuses()
    {
        HttpClient intercepted = client();
        intercepted.addInterceptor(std::make_shared<LocalInterceptor>());

        const HttpReply answered = vorda::test::waitFor(intercepted.send({.path = QStringLiteral("/local/answer")}));
        QCOMPARE(answered.body, QByteArray("{\"data\":\"local\"}"));

        const HttpFailure refused = expectFailure(intercepted, {.path = QStringLiteral("/local/refuse")});
        QCOMPARE(refused.kind(), HttpFailureKind::cancel);
        QCOMPARE(refused.cause(), QStringLiteral("Sessão encerrada. Entre novamente."));
        QVERIFY(!refused.isUncertain());
        // Checked before the next request goes out: an answered and a refused request both stay
        // inside the client.
        QVERIFY(m_office->requests().isEmpty());

        vorda::test::waitFor(intercepted.send({.path = QStringLiteral("/autenticar/identificacao/status")}));
        QCOMPARE(m_office->requests().size(), 1);
        QCOMPARE(m_office->requests()[0].header("Authorization"), QByteArray("Bearer token-de-teste"));
    }

    void interceptorResendsThroughTheChain()
    {
        HttpClient intercepted = client();
        auto local = std::make_shared<LocalInterceptor>();
        auto challenge = std::make_shared<ChallengeInterceptor>();
        // The interceptor that adds the header goes in first, then the one that resends.
        intercepted.addInterceptor(local);
        intercepted.addInterceptor(challenge);
        // The 401 is served once. The first POST gets it, the challenge sends again with attempts
        // = 1 and Tokens=tok1, and that second POST reaches the normal route, which answers with
        // id 991.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.reply = FakeReply::json(401, Json{{"codigoPermissao", "FATVENDA"}})});

        const HttpReply reply = vorda::test::waitFor(intercepted.send(
            {.method = HttpMethod::post, .path = QStringLiteral("/vendas/venda"), .body = "{}"}));
        QVERIFY2(jsonOf(reply.body) == Json::parse(R"({"data":{"id":991}})"), jsonOf(reply.body).dump().c_str());
        // The reply carries the request that earned it, so the counter shows the resent one and
        // not the original.
        QCOMPARE(reply.request.extras.value(QStringLiteral("attempts")).toInt(), 1);
        QCOMPARE(challenge->challenges, 1);
        const auto sent = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent[0].queryValues(QStringLiteral("Tokens")).isEmpty());
        QCOMPARE(sent[1].queryValues(QStringLiteral("Tokens")), QStringList({"tok1"}));
        QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer token-de-teste"));
    }

    void resendsStopAfterThree()
    {
        HttpClient intercepted = client();
        intercepted.addInterceptor(std::make_shared<ChallengeInterceptor>());
        // The refusal has no end here, so only the counter in the interceptor can stop the
        // resends.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.reply = FakeReply::json(401, Json{{"codigoPermissao", "FATVENDA"}}),
                          .times = std::nullopt});
        const HttpFailure failure = expectFailure(
            intercepted, {.method = HttpMethod::post, .path = QStringLiteral("/vendas/venda"), .body = "{}"});
        QCOMPARE(failure.kind(), HttpFailureKind::badResponse);
        QCOMPARE(failure.status(), std::optional<int>(401));
        const auto sent = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        // The original and three resends. The last carries all three tokens, since each round adds
        // to the list of the one before.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[3].queryValues(QStringLiteral("Tokens")), QStringList({"tok1", "tok2", "tok3"}));
    }

    void cancelWhileWaiting()
    {
        m_office->script("GET", QStringLiteral("/lento"), {.mode = FakeScript::Mode::neverReply});
        HttpRequest request{.path = QStringLiteral("/lento")};
        // The copy shares its state with the token inside the request, so cancelling it here
        // cancels the request being sent.
        vorda::HttpCancelToken token = request.cancel;
        // Cancelling on this signal makes sure the request has reached the fake and the client is
        // waiting for a reply. A timer could fire too early and test the other case.
        connect(m_office.get(), &FakeBackOffice::requestReceived, this,
                [token]() mutable { token.cancel(); });
        const HttpFailure failure = expectFailure(client(), request);
        QCOMPARE(failure.kind(), HttpFailureKind::cancel);
        // A cancel by the caller is not reported as uncertain, even though the fake had already
        // received the request.
        QVERIFY(!failure.isUncertain());
        QCOMPARE(m_office->requests().size(), 1);
    }

    void cancelBeforeSending()
    {
        HttpRequest request{.path = QStringLiteral("/autenticar/identificacao/status")};
        // The token is spent before send() is called, so the client has to look at it before it
        // opens anything.
        request.cancel.cancel();
        const HttpFailure failure = expectFailure(client(), request);
        QCOMPARE(failure.kind(), HttpFailureKind::cancel);
        QVERIFY(m_office->requests().isEmpty());
    }

    void failureTextHidesSecrets()
    {
        m_office->script("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"),
                         {.reply = FakeReply::json(403, Json::object())});
        // Secrets sit in the three places a request can carry them: query, header and body. Each
        // contains the word "segredo", so one search covers them all.
        const HttpFailure failure = expectFailure(
            client(), {.method = HttpMethod::post,
                       .path = QStringLiteral("/sistema/permissao/validarIdentificacao"),
                       .query = {{QStringLiteral("Tokens"), QStringLiteral("segredo-do-token")}},
                       .headers = {{"Authorization", "Bearer segredo-jwt"}},
                       .body = R"({"identificacao":"segredo-1234"})"});
        const QString text = QString::fromUtf8(failure.what());
        // The path must stay in the text, or the message would be of no use for finding the
        // failing call.
        QVERIFY2(text.contains(QLatin1String("/sistema/permissao/validarIdentificacao")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("segredo")), qPrintable(text));
    }
};

// A QCoreApplication gives the event loop that the waits need, without a display. The moc file is
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
