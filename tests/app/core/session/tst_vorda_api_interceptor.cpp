/*
 * Drives the session interceptor through HTTP exchanges with a fake back office: bearer tokens,
 * refusals without a live session, dropped replies and the 401 permission challenge. A request
 * starts at an EndPoint, goes out through the client that AppClientProvider picks, and comes back
 * as rows or as an error map, while the office records what arrived. Session, clock, service
 * registry and authoriser hooks are shared by all tests, so init() sets up office, store and
 * binding in that order and cleanup() clears them. Tests steer a challenge through m_supervisor,
 * which the bound authoriser calls when a question comes up.
 */
#include "app/core/access/end_point.h"
#include "app/data/access/access_repository.h"
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/session/run_context.h"
#include "app/core/session/vorda_api_interceptor.h"
#include "app/startup/startup.h"
#include "session_test_fixture.h"

#include <QTcpServer>
#include <QTest>

#include <mutex>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeBackOffice;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

namespace {

// Every debug line written while a test runs.
QStringList &capturedLines()
{
    // A Qt message handler is a plain function without state of its own, so the lines live in a
    // static list that both it and the test can reach. The list persists between tests and has to
    // be cleared before use.
    static QStringList lines;
    return lines;
}

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines().append(message);
}

// Expected both when a request is held back and when its reply is dropped: no status, even if the
// office did answer, and not marked uncertain.
const Json kSessionEnded = Json::parse(
    R"({"message":"Sessão encerrada. Entre novamente.","status":null,"uncertain":false})");

// The error map a task fails with.
template <typename T>
Json errorMapOf(QCoro::Task<T> task)
{
    // Only ErrorMap is caught. Any other exception leaves this function and fails the calling
    // test.
    try {
        test::waitFor(std::move(task));
    } catch (const ErrorMap &failure) {
        return failure.map();
    }
    // A task that succeeds yields this text, which equals no expected map, so the caller's
    // comparison fails.
    return Json("<no error map>");
}

// One question put to the authoriser, kept so that a test can check its contents and count the
// questions afterwards.
struct AuthorizationCall {
    QString code;
    std::optional<QString> description;
    std::optional<QString> complement;
};

} // namespace

class TestVordaApiInterceptor : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackOffice> m_office;
    // Saves the office's address and account, so it is made after m_office is listening and
    // released before it.
    std::unique_ptr<test::StationStore> m_store;
    // Questions in the order they were asked, including those that ended in a cancel or a failure.
    QList<AuthorizationCall> m_asked;
    // What the supervisor answers: a token, none (cancelled), or a failure.
    std::function<QCoro::Task<std::optional<QString>>()> m_supervisor;

    // Binds the clients to the office with an authoriser that looks up m_supervisor only when it
    // is asked. A test can therefore replace m_supervisor after init() without binding again.
    void bind(test::ClientTimeouts timeouts = {})
    {
        test::bindAccessLayer(m_office->baseUrl(), timeouts,
                              [this](QString code, std::optional<QString> description,
                                     std::optional<QString> complement) {
                                  // Noted before the supervisor answers, so a question that is
                                  // cancelled or fails still counts.
                                  m_asked.append({code, description, complement});
                                  return m_supervisor();
                              });
    }

    void signIn()
    {
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        // Drops the sign-in's own request, so the counts in a test begin at zero.
        m_office->clearRequests();
    }

    // Gives a supervisor that hands out the tokens one per question and then cancels. With {"t1",
    // "t2"} the answers are t1, t2, none; with an empty list the first question is already
    // cancelled.
    static std::function<QCoro::Task<std::optional<QString>>()> grant(QStringList tokens)
    {
        // Shared, because copies of the returned function must draw from the same queue and not
        // start over at the first token.
        auto queue = std::make_shared<QStringList>(std::move(tokens));
        return [queue]() -> QCoro::Task<std::optional<QString>> {
            co_return queue->isEmpty() ? std::optional<QString>() : std::optional<QString>(queue->takeFirst());
        };
    }

private Q_SLOTS:
    void init()
    {
        m_office = std::make_unique<FakeBackOffice>();
        // Listening comes before the store and the binding, since both take the office's address.
        QVERIFY(m_office->listen() != 0);
        test::addSignInRoute(*m_office);
        m_office->addRoute("GET", QStringLiteral("/vendas/venda"),
                           [](const FakeRequest &) { return FakeReply::data(Json::array({{{"id", 1}}})); });
        // Echoes the body, so a write succeeds whatever it sends.
        m_office->addRoute("POST", QStringLiteral("/vendas/venda"),
                           [](const FakeRequest &request) { return FakeReply::data(request.json()); });
        m_office->addRoute("DELETE", QStringLiteral("/vendas/venda/<id>"),
                           [](const FakeRequest &) { return FakeReply::data(nullptr); });
        m_store = std::make_unique<test::StationStore>(*m_office);
        m_asked.clear();
        // Cancels by default, so a challenge that a test did not plan for ends as a refusal
        // instead of being granted.
        m_supervisor = grant({});
        bind();
        // The session is reached through static calls, so a sign-in from the previous test could
        // otherwise carry over.
        test::waitFor(VordaSession::clear());
    }
    void cleanup()
    {
        // The asker installed by challengeValidatedByTheBackOffice holds references to that test's
        // local variables, which are gone by now. The hooks are emptied here so that no later test
        // calls into them.
        AccessRepository::setAsker({});
        VordaApiInterceptor::setDefaultAuthorizationRequester({});
        // An empty function puts the real clock back after tests that moved it nine hours ahead.
        VordaSession::setClock({});
        // The registered clients point at this test's office, so they are dropped before the store
        // and the office go.
        ServiceRegistry::instance().reset();
        m_store.reset();
        m_office.reset();
    }

    void addsBearerTokenAndStampsEpoch()
    {
        signIn();
        const auto rows = test::waitFor(EndPoint(QStringLiteral("/vendas/venda")).get<Json>());
        QCOMPARE(rows.size(), std::size_t(1));
        const auto sent = m_office->requestsTo("GET", QStringLiteral("/vendas/venda"));
        QCOMPARE(sent.size(), 1);
        // Compared with the session's current token, because the office issues a new one at each
        // sign-in.
        QCOMPARE(sent.first().header("Authorization"), "Bearer " + VordaSession::token()->toUtf8());
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    }

    void refusedWithoutLiveSession_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("never signed in") << "signed out";
        QTest::newRow("token expired, person still set") << "expired";
        QTest::newRow("run authorised under an older epoch") << "old run";
    }
    void refusedWithoutLiveSession()
    {
        QFETCH(QString, state);
        // One options object serves every verb, so the context of the "old run" row reaches post,
        // get, put and delete alike.
        KRequestOptions<Json> options{.body = Json{{"a", 1}}};
        if (state != QLatin1String("signed out"))
            signIn();
        if (state == QLatin1String("expired")) {
            // The sign-in route issues tokens that last 8 hours, so a clock 9 hours ahead is one
            // hour past expiry without any waiting.
            VordaSession::setClock([] { return QDateTime::currentSecsSinceEpoch() + 9 * 3600; });
            // Expiry does not sign anybody out. The person is still there, so the refusal has to
            // come from the token's age.
            QVERIFY(VordaSession::person());
        }
        // One below the current epoch: the token is live, yet the run belongs to an earlier
        // session and must be refused for that alone.
        if (state == QLatin1String("old run"))
            options.context = RunContext{{QStringLiteral("sup")}, {QStringLiteral("FATVENDA")}, VordaSession::epoch() - 1};
        QVERIFY(errorMapOf(EndPoint(QStringLiteral("/vendas/venda")).post<Json>(options)) == kSessionEnded);
        QVERIFY(errorMapOf(EndPoint(QStringLiteral("/vendas/venda")).get<Json>({.context = options.context}))
                == kSessionEnded);
        QVERIFY(errorMapOf(EndPoint(QStringLiteral("/vendas/venda")).put<Json>(options)) == kSessionEnded);
        QVERIFY(errorMapOf(EndPoint(QStringLiteral("/vendas/venda/3")).del<Json>(options.context)) == kSessionEnded);
        // Below the access layer the refusal is the client's "cancelled" failure with no reply.
        try {
            test::waitFor(ServiceRegistry::instance().get<AppClientProvider>()->get(QStringLiteral("/vendas/venda"),
                                                                                   options.context));
            QFAIL("the provider's request went out");
        } catch (const HttpFailure &failure) {
            // The provider throws the client's own HttpFailure; the error map seen above is made
            // further up, at the EndPoint.
            QVERIFY(failure.kind() == HttpFailureKind::cancel);
            QVERIFY(!failure.reply());
            QCOMPARE(failure.cause(), VordaApiInterceptor::kSessionEndedText);
        }
        // Nothing reached the network.
        QVERIFY(m_office->requests().isEmpty());
    }

    void replyAfterSessionMovedIsDropped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("move");
        QTest::newRow("200, sign-out") << 200 << "clear";
        QTest::newRow("500, sign-out") << 500 << "clear";
        // After the second sign-in a live session exists again, so the reply must be dropped
        // because the session changed, not because there is none.
        QTest::newRow("200, new sign-in") << 200 << "signIn";
    }
    void replyAfterSessionMovedIsDropped()
    {
        QFETCH(int, status);
        QFETCH(QString, move);
        signIn();
        // The 300 ms delay holds the reply back while the session is moved after about 50 ms.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.reply = FakeReply::json(status, Json{{"data", {{"id", 9}}}}), .delay = 300ms});
        auto pending = EndPoint(QStringLiteral("/vendas/venda")).post<Json>({.body = Json{{"a", 1}}, .ignoreResponse = false});
        // Lets the request leave under the old session. Moved any earlier, the session could stop
        // the request before it is sent, and the count at the end would be 0.
        QTest::qWait(50);
        if (move == QLatin1String("clear"))
            test::waitFor(VordaSession::clear());
        else
            test::waitFor(VordaSession::signIn(QStringLiteral("9876")));
        // The row with status 500 expects the same map: the late reply's own error must not show
        // through either.
        QVERIFY(errorMapOf(std::move(pending)) == kSessionEnded);
        // The request did arrive, so it was the reply that was dropped, and it was not sent a
        // second time.
        QCOMPARE(m_office->requestsTo("POST", QStringLiteral("/vendas/venda")).size(), 1);
    }

    void supervisorTokensRideOnWritesOnly()
    {
        signIn();
        // Carries the current epoch, so the run passes the session check and its tokens are what
        // is being tested.
        const RunContext run{{QStringLiteral("sup-a"), QStringLiteral("sup-b")},
                             {QStringLiteral("FATVENDA")}, VordaSession::epoch()};
        // Both posts are held for 100 ms, so they are under way together. Tokens kept in shared
        // state instead of with the request would turn up on the wrong one.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.reply = FakeReply::data(Json::object()), .delay = 100ms, .times = 2});
        // Work outside the run, started at the same time, carries nothing.
        auto inRun = EndPoint(QStringLiteral("/vendas/venda"))
                         .post<Json>({.body = Json{{"vendaId", 3}}, .context = run});
        auto outside = EndPoint(QStringLiteral("/vendas/venda")).post<Json>({.body = Json{{"vendaId", 4}}});
        test::waitFor(std::move(inRun));
        test::waitFor(std::move(outside));
        test::waitFor(EndPoint(QStringLiteral("/vendas/venda")).get<Json>({.context = run}));
        test::waitFor(EndPoint(QStringLiteral("/vendas/venda/7")).del<Json>(run));

        const auto posts = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        QCOMPARE(posts.size(), 2);
        // The two posts may arrive in either order, so they are told apart by vendaId and not by
        // position.
        for (const FakeRequest &post : posts) {
            if (post.json()["vendaId"] == 3) {
                QCOMPARE(post.queryValues(QStringLiteral("Tokens")),
                         (QStringList{QStringLiteral("sup-a"), QStringLiteral("sup-b")}));
                // A write with an object body carries the tokens twice, in the query and as a list
                // in the body.
                QVERIFY2(post.json() == Json::parse(R"({"vendaId":3,"tokens":["sup-a","sup-b"]})"),
                         post.body.constData());
            } else {
                QVERIFY(post.queryValues(QStringLiteral("Tokens")).isEmpty());
                QVERIFY(post.json() == Json::parse(R"({"vendaId":4})"));
            }
        }
        const auto gets = m_office->requestsTo("GET", QStringLiteral("/vendas/venda"));
        QCOMPARE(gets.size(), 1);
        QVERIFY(gets.first().rawQuery.isEmpty());
        const auto deletes = m_office->requestsTo("DELETE", QStringLiteral("/vendas/venda/7"));
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes.first().queryValues(QStringLiteral("Tokens")),
                 (QStringList{QStringLiteral("sup-a"), QStringLiteral("sup-b")}));
        // A delete has its tokens in the query alone; no body is made up to hold them.
        QVERIFY(deletes.first().body.isEmpty());
    }

    void attachTokens_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("query");        // "Tokens" values after, comma separated
        QTest::addColumn<QByteArray>("bodyAfter"); // "" = unchanged
        // The test passes a, b, a, so this row also shows that a repeated token is attached once.
        QTest::newRow("post, object") << int(HttpMethod::post) << QByteArray(R"({"id":1})") << "a,b"
                                      << QByteArray(R"({"id":1,"tokens":["a","b"]})");
        // The list under "Tokens" is folded into "tokens", with the attached tokens first. From b,
        // c only c is new, which gives a, b, c, and the capitalised key is gone.
        QTest::newRow("listed Tokens merge") << int(HttpMethod::put) << QByteArray(R"({"Tokens":["b","c"],"id":1})")
                                             << "a,b" << QByteArray(R"({"id":1,"tokens":["a","b","c"]})");
        // Entries already in the list become text and follow the attached ones: 5 turns into "5"
        // at the end, and "a" is not doubled.
        QTest::newRow("tokens kept in place") << int(HttpMethod::post) << QByteArray(R"({"tokens":[5,"a"],"id":1})")
                                              << "a,b" << QByteArray(R"({"tokens":["a","b","5"],"id":1})");
        // A list has no place for a named member, so the tokens go into the query only and the
        // body stays byte for byte the same.
        QTest::newRow("list body left alone") << int(HttpMethod::post) << QByteArray("[1,2]") << "a,b" << QByteArray();
        QTest::newRow("no body") << int(HttpMethod::del) << QByteArray() << "a,b" << QByteArray();
        // An empty query column means that the "Tokens" value set beforehand is still there, since
        // reads are left untouched.
        QTest::newRow("GET carries none") << int(HttpMethod::get) << QByteArray() << "" << QByteArray();
        QTest::newRow("HEAD carries none") << int(HttpMethod::head) << QByteArray() << "" << QByteArray();
    }
    void attachTokens()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, body);
        QFETCH(QString, query);
        QFETCH(QByteArray, bodyAfter);
        HttpRequest request;
        request.method = HttpMethod(method);
        request.body = body;
        // "old" has to be replaced on a write, not added to, while x shows that other query values
        // survive.
        request.query = {{QStringLiteral("Tokens"), QStringLiteral("old")}, {QStringLiteral("x"), QStringLiteral("1")}};
        const QStringList tokens{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
        VordaApiInterceptor::attachTokens(request, tokens);
        const HttpRequest once = request;
        // Attaching a second time must change nothing, so a request that comes through again does
        // not pile up tokens.
        VordaApiInterceptor::attachTokens(request, tokens);
        QCOMPARE(request.query, once.query);
        QCOMPARE(request.body, once.body);

        QCOMPARE(request.queryValues(QStringLiteral("Tokens")).join(','),
                 query.isEmpty() ? QStringLiteral("old") : query);
        QCOMPARE(request.queryValues(QStringLiteral("x")), QStringList{QStringLiteral("1")});
        // The last column is empty where the body must stay as it was. Otherwise both sides are
        // parsed and dumped, so spacing does not matter but the order of the tokens does.
        if (bodyAfter.isEmpty())
            QCOMPARE(request.body, body);
        else
            QVERIFY2(Json::parse(request.body.toStdString()).dump() == Json::parse(bodyAfter.toStdString()).dump(),
                     request.body.constData());
    }

    void permissionChallengeSendsAgainWithToken()
    {
        signIn();
        // The back office lets the sale through once it carries a supervisor token.
        m_office->addRoute("POST", QStringLiteral("/vendas/faturar"), [](const FakeRequest &request) {
            // The first send has no token and gets the 401; the re-send has one and passes.
            // "Complemento" is written with a capital here and must still reach the authoriser as
            // the complement.
            if (request.queryValues(QStringLiteral("Tokens")).isEmpty())
                return FakeReply::json(401, Json{{"codigoPermissao", "FATVENDA"}, {"descricao", "Faturar venda"},
                                                 {"Complemento", "Mesa 12"}});
            return FakeReply::data(Json{{"faturado", true}});
        });
        m_supervisor = grant({QStringLiteral("sup-1")});
        const auto reply = test::waitFor(EndPoint(QStringLiteral("/vendas/faturar"))
                                             .post<Json>({.body = Json{{"id", 5}}, .ignoreResponse = false}));
        QVERIFY(reply && reply->size() == 1 && reply->front() == Json::parse(R"({"faturado":true})"));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().code, QStringLiteral("FATVENDA"));
        QCOMPARE(m_asked.first().description, std::optional<QString>(QStringLiteral("Faturar venda")));
        QCOMPARE(m_asked.first().complement, std::optional<QString>(QStringLiteral("Mesa 12")));
        const auto sent = m_office->requestsTo("POST", QStringLiteral("/vendas/faturar"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("sup-1")});
        QVERIFY(sent.at(1).json() == Json::parse(R"({"id":5,"tokens":["sup-1"]})"));
        // The supervisor's token comes on top of the operator's bearer token and does not take its
        // place.
        QCOMPARE(sent.at(1).header("Authorization"), sent.at(0).header("Authorization"));
    }

    void permissionChallengeEnds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("codes");    // the code of each 401, by send; "*" a new one each time
        QTest::addColumn<QString>("supervisor"); // "grant", "cancel", "fail", "sign-out"
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QByteArray>("failure");
        const QByteArray denied = R"({"message":"Sem permissão","status":401,"uncertain":false})";
        // The code that was just granted comes back, so another question would not help: send,
        // question, send, and the second 401 is the result.
        QTest::newRow("same code again") << "/vendas/faturar" << "FATVENDA" << "grant" << 2 << 1 << denied;
        // The codes COD1, COD2 and COD3 each lead to a question and a re-send. The fourth send's
        // COD4 is not asked about any more, which makes 4 sends and 3 questions.
        QTest::newRow("at most 3 re-sends") << "/vendas/faturar" << "*" << "grant" << 4 << 3 << denied;
        // Supervisors are validated at this path. A challenge here would raise a question while
        // another is being answered, so its 401 goes straight to the caller.
        QTest::newRow("authorisation path never challenged")
            << "/sistema/permissao/validarIdentificacao" << "FATVENDA" << "grant" << 1 << 0 << denied;
        // A cancelled question leaves the caller with the back office's own 401, and nothing is
        // sent again.
        QTest::newRow("supervisor cancels") << "/vendas/faturar" << "FATVENDA" << "cancel" << 1 << 1 << denied;
        // The authoriser's failure takes the place of the 401: its text becomes the message, and
        // there is no status.
        QTest::newRow("authoriser fails")
            << "/vendas/faturar" << "FATVENDA" << "fail" << 1 << 1
            << QByteArray(R"({"message":"show-Muitas tentativas. Aguarde um minuto e tente novamente.","status":null,"uncertain":false})");
        // The supervisor does give a token, but the session ended meanwhile, so there is no
        // re-send. The caller gets the original 401 and not the session-ended map.
        QTest::newRow("sign-out during the question") << "/vendas/faturar" << "FATVENDA" << "sign-out" << 1 << 1 << denied;
    }
    void permissionChallengeEnds()
    {
        QFETCH(QString, path);
        QFETCH(QString, codes);
        QFETCH(QString, supervisor);
        QFETCH(int, sends);
        QFETCH(int, questions);
        QFETCH(QByteArray, failure);
        signIn();
        // Owned jointly with the route's handler, so the counter lasts as long as the route can be
        // called.
        auto count = std::make_shared<int>(0);
        m_office->addRoute("POST", path, [count, codes](const FakeRequest &) {
            ++*count;
            // With "*" the send count makes each code new: COD1 for the first send, COD2 for the
            // second.
            const std::string code = codes == QLatin1String("*") ? "COD" + std::to_string(*count) : codes.toStdString();
            return FakeReply::json(401, Json{{"message", "Sem permissão"}, {"codigoPermissao", code}});
        });
        if (supervisor == QLatin1String("grant")) {
            // One token more than the three re-sends need, so the limit has to end the challenge
            // and not an empty queue.
            m_supervisor = grant({"t1", "t2", "t3", "t4"});
        } else if (supervisor == QLatin1String("cancel")) {
            m_supervisor = grant({});
        } else if (supervisor == QLatin1String("fail")) {
            m_supervisor = []() -> QCoro::Task<std::optional<QString>> {
                throw TextFailure(QStringLiteral("show-Muitas tentativas. Aguarde um minuto e tente novamente."));
                // Not reached, but needed: it makes the lambda a coroutine, so the exception ends
                // up in the returned task instead of leaving the call itself.
                co_return std::nullopt;
            };
        } else {
            m_supervisor = []() -> QCoro::Task<std::optional<QString>> {
                // Ends the session while the question is open and only then grants, so the token
                // arrives too late to be used.
                co_await VordaSession::clear();
                co_return QStringLiteral("t1");
            };
        }
        const Json map = errorMapOf(EndPoint(path).post<Json>({.body = Json{{"id", 5}}}));
        QVERIFY2(map == Json::parse(failure.toStdString()), map.dump().c_str());
        QCOMPARE(m_office->requestsTo("POST", path).size(), sends);
        QCOMPARE(m_asked.size(), questions);
        if (codes == QLatin1String("*")) {
            // Each re-send carries every token granted so far.
            const auto sent = m_office->requestsTo("POST", path);
            // The last of the four sends has t1, t2 and t3: a new grant is added to the earlier
            // ones and does not replace them.
            QCOMPARE(sent.last().queryValues(QStringLiteral("Tokens")),
                     (QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}));
        }
    }

    void fullAddressSkipsSession()
    {
        // Signed out: a full address still goes, without a bearer token.
        const QString address = m_office->baseUrl() + QStringLiteral("/vendas/venda");
        // init() left the session signed out, so the same read by its plain path would be refused
        // here.
        const auto rows = test::waitFor(EndPoint(address).get<Json>());
        QCOMPARE(rows.size(), std::size_t(1));
        // Signing in also clears the recorded requests, so the single request counted below is the
        // one sent with a live session.
        signIn();
        test::waitFor(EndPoint(address).get<Json>());
        const auto sent = m_office->requestsTo("GET", QStringLiteral("/vendas/venda"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().header("Authorization").isEmpty());
        auto provider = ServiceRegistry::instance().get<AppClientProvider>();
        // Addresses are compared, because the provider has to hand out the very client it holds,
        // not an equal one.
        QCOMPARE(&provider->clientFor(QStringLiteral("https://imagens.exemplo/x")), &provider->bareClient());
        QCOMPARE(&provider->clientFor(QStringLiteral("/vendas/venda")), &provider->mainClient());
    }

    // Whether a path is a full address is one rule, whatever the case of its scheme: the
    // client choice and the transport must agree, or the session's token would travel to
    // the other host.
    void fullAddressInAnyCase_data()
    {
        QTest::addColumn<QString>("prefix"); // before "127.0.0.1:<other port>/vendas/venda"
        QTest::newRow("lower case") << "http://";
        QTest::newRow("upper case") << "HTTP://";
        QTest::newRow("mixed case") << "hTtP://";
    }
    void fullAddressInAnyCase()
    {
        QFETCH(QString, prefix);
        // A second office stands for the other host, so the headers that reach it can be
        // inspected.
        FakeBackOffice other;
        QVERIFY(other.listen() != 0);
        other.addRoute("GET", QStringLiteral("/vendas/venda"),
                       [](const FakeRequest &) { return FakeReply::data(Json::array()); });
        signIn();
        const QString address = prefix + QStringLiteral("127.0.0.1:%1/vendas/venda").arg(other.port());
        test::waitFor(EndPoint(address).get<Json>());

        const auto sent = other.requestsTo("GET", QStringLiteral("/vendas/venda"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Authorization"), QByteArray());
        // Also checks the opposite mistake: the address must not be joined to the base address and
        // end up at the station's own office.
        QVERIFY(m_office->requests().isEmpty());
        auto provider = ServiceRegistry::instance().get<AppClientProvider>();
        QCOMPARE(&provider->clientFor(address), &provider->bareClient());
    }

    // A path that merely begins with "http" is one of ours, below the server address.
    void pathBeginningWithHttpIsOurs()
    {
        m_office->addRoute("GET", QStringLiteral("/httpvendas"),
                           [](const FakeRequest &) { return FakeReply::data(Json::array()); });
        signIn();
        // Given without a leading slash, the path still arrives as "/httpvendas", and the bearer
        // token below shows that the main client took it.
        test::waitFor(EndPoint(QStringLiteral("httpvendas")).get<Json>());
        const auto sent = m_office->requestsTo("GET", QStringLiteral("/httpvendas"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Authorization"), "Bearer " + VordaSession::token()->toUtf8());
    }

    // A full address goes as it is: no base address, no bearer token, no session checks,
    // whether the session is ended, expired or moves while the request is out.
    void fullAddressIgnoresTheSession()
    {
        const QString address = m_office->baseUrl() + QStringLiteral("/vendas/venda");
        signIn();
        // Expired token: the main client refuses, the full address still goes.
        VordaSession::setClock([] { return QDateTime::currentSecsSinceEpoch() + 9 * 3600; });
        // Shows that the moved clock really has ended the session's use, so the success on the
        // next line is due to the full address.
        QVERIFY(errorMapOf(EndPoint(QStringLiteral("/vendas/venda")).get<Json>()) == kSessionEnded);
        QCOMPARE(test::waitFor(EndPoint(address).get<Json>()).size(), std::size_t(1));
        // The real clock is back, so the sign-out below is what changes the session while the
        // request is out.
        VordaSession::setClock({});
        // A reply that arrives after a sign-out is kept.
        m_office->script("POST", QStringLiteral("/vendas/venda"),
                         {.reply = FakeReply::data(Json{{"id", 9}}), .delay = 200ms});
        auto pending = EndPoint(address).post<Json>({.body = Json{{"a", 1}}, .ignoreResponse = false});
        // Long enough for the request to leave and well under the 200 ms delay, so the sign-out
        // falls between request and reply.
        QTest::qWait(50);
        test::waitFor(VordaSession::clear());
        const auto rows = test::waitFor(std::move(pending));
        // The same sequence on a plain path ends with the session-ended map; here the row has to
        // come through.
        QVERIFY(rows && rows->size() == 1 && rows->front() == Json::parse(R"({"id":9})"));
        const auto posts = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.first().header("Authorization").isEmpty());
        QVERIFY(posts.first().queryValues(QStringLiteral("Tokens")).isEmpty());

        // "https://" signed out: the transport's failure, never the session-ended one (no
        // TLS server here: nothing listens on the port).
        QTcpServer probe;
        // Port 0 lets the system choose a free port. Closing the probe again leaves a port number
        // that nothing listens on, so the connection fails.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        const Json map = errorMapOf(EndPoint(QStringLiteral("https://127.0.0.1:%1/vendas/venda").arg(closed)).get<Json>());
        // Uncertain is true here and false in the session-ended map, which tells the two apart
        // although neither has a status.
        QVERIFY2(map.is_object() && map["message"] != kSessionEnded["message"] && map["uncertain"] == true
                     && map["status"].is_null(),
                 map.dump().c_str());
    }

    // The challenge answered by the station's own authoriser: the supervisor is asked once,
    // his identification is validated by the back office, and the request goes again with
    // the token the back office issued. Work outside the challenged request carries none.
    void challengeValidatedByTheBackOffice()
    {
        signIn();
        // No authoriser of the test's own: the one the station's start-up installs, with no
        // sign-in screen ever made.
        test::bindAccessLayer(m_office->baseUrl());
        // Comes after the new binding, which names no authoriser of its own and so depends on the
        // one installed here.
        wireStation();
        QStringList subtitles;
        bool concurrentDone = false;
        // The lambda refers to local variables, so it may only be called while this test runs;
        // cleanup() takes it out.
        AccessRepository::setAsker([&](QString subtitle, std::optional<QString>)
                                       -> QCoro::Task<std::optional<AuthorizationAnswer>> {
            subtitles << subtitle;
            // A write and a read made while the question is open carry no token.
            KRequestOptions<Json> outside{.body = Json{{"vendaId", 4}}};
            const EndPoint sales(QStringLiteral("/vendas/venda"));
            // Awaited inside the question, so this write is sent and answered while the challenged
            // request is still open.
            co_await sales.post<Json>(std::move(outside));
            // Reached only if the write got through. Had the open question blocked other requests,
            // the answer would never be given.
            concurrentDone = true;
            co_return AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("mesa 12")};
        });
        // Reads the office's list afresh at each call, so tokens issued later are seen. If there
        // is no list yet, the result is empty.
        const auto issued = [this] {
            QStringList tokens;
            for (const Json &token : m_office->state()["backoffice"].value("tokensEmitidos", Json::array()))
                tokens << QString::fromStdString(token.get<std::string>());
            return tokens;
        };
        const auto guarded = [issued](const FakeRequest &request) {
            // Only a token the office itself issued opens the route, so sending the supervisor's
            // identification as a token would not pass.
            for (const QString &token : request.queryValues(QStringLiteral("Tokens"))) {
                if (issued().contains(token))
                    return FakeReply::data(Json{{"faturado", true}});
            }
            return FakeReply::json(401, Json{{"message", "Sem permissão"}, {"codigoPermissao", "FATVENDA"},
                                             {"descricao", "Faturar venda"}});
        };
        m_office->addRoute("POST", QStringLiteral("/vendas/faturar"), guarded);
        m_office->addRoute("GET", QStringLiteral("/vendas/faturar"), guarded);

        KRequestOptions<Json> bill{.body = Json{{"id", 5}}, .ignoreResponse = false};
        const auto reply = test::waitFor(EndPoint(QStringLiteral("/vendas/faturar")).post<Json>(std::move(bill)));
        QVERIFY(reply && reply->size() == 1 && reply->front() == Json::parse(R"({"faturado":true})"));
        QVERIFY(concurrentDone);
        QCOMPARE(subtitles, QStringList{QStringLiteral("Faturar venda")});
        // Exactly one token was issued, and its text ties it to the code that was challenged.
        QCOMPARE(issued(), QStringList{QStringLiteral("lib-FATVENDA-1")});

        const auto validations = m_office->requestsTo("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"));
        QCOMPARE(validations.size(), 1);
        // The answer's identification and the challenged code both have to arrive in the
        // validation request.
        QVERIFY(validations.first().json()["identificacao"] == "9876");
        QVERIFY(validations.first().json()["objeto"] == "FATVENDA");
        const auto sent = m_office->requestsTo("POST", QStringLiteral("/vendas/faturar"));
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).queryValues(QStringLiteral("Tokens")).isEmpty());
        QCOMPARE(sent.at(1).queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("lib-FATVENDA-1")});
        QVERIFY2(sent.at(1).json() == Json::parse(R"({"id":5,"tokens":["lib-FATVENDA-1"]})"), sent.at(1).body.constData());
        const auto outside = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        // The write made during the question went out once and was not marked with the token
        // granted afterwards.
        QCOMPARE(outside.size(), 1);
        QVERIFY(outside.first().queryValues(QStringLiteral("Tokens")).isEmpty());
        QVERIFY(outside.first().json() == Json::parse(R"({"vendaId":4})"));

        // A read is challenged too, but its re-send carries no token: the back office
        // refuses it again under the same code and nobody is asked a second time.
        subtitles.clear();
        // The token issued for the sale would open this route too, but a read does not carry it,
        // so the guard refuses both sends.
        const Json map = errorMapOf(EndPoint(QStringLiteral("/vendas/faturar")).get<Json>());
        QVERIFY2(map == Json::parse(R"({"message":"Sem permissão","status":401,"uncertain":false})"), map.dump().c_str());
        QCOMPARE(subtitles.size(), 1);
        const auto reads = m_office->requestsTo("GET", QStringLiteral("/vendas/faturar"));
        // The first send and one re-send after the grant. The second 401 has the same code, which
        // ends the challenge.
        QCOMPARE(reads.size(), 2);
        for (const FakeRequest &read : reads) {
            QVERIFY(read.rawQuery.isEmpty());
            QVERIFY(read.body.isEmpty());
        }
    }

    void noSecretInAnyLogLine()
    {
        capturedLines().clear();
        // The previous handler is kept so that it can be put back. Until then messages go to the
        // list and are not printed.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const QString identification = QStringLiteral("ident-secreta-77");
        // An unusual text, so finding it in a line can only mean that it was logged. The sign-in
        // route also looks for a person with id 7, and without that record the sign-in is refused.
        m_office->state()["backoffice"]["operadores"].push_back(Json{{"identificacao", identification.toStdString()}, {"pessoaId", 7}});
        test::waitFor(VordaSession::signIn(identification));
        const QString bearer = *VordaSession::token();
        // A 401 challenge, a failed write in a run, a reply without data that holds a token,
        // and a failed sign-in.
        m_office->addRoute("POST", QStringLiteral("/vendas/faturar"), [](const FakeRequest &request) {
            // The run brings one token, so the first send gets the 401. With the granted one there
            // are two, and the re-send gets the 500, so one call goes through both kinds of
            // failure.
            if (request.queryValues(QStringLiteral("Tokens")).size() < 2)
                return FakeReply::json(401, Json{{"codigoPermissao", "FATVENDA"}});
            return FakeReply::json(500, Json{{"message", "falhou"}});
        });
        // Both secrets sit in a reply without the usual data, to catch a log line that quotes the
        // unexpected body.
        m_office->addRoute("GET", QStringLiteral("/sistema/sessao"), [&bearer](const FakeRequest &) {
            return FakeReply::json(200, Json{{"accessToken", bearer.toStdString()}, {"token", "sup-secreto-2"}});
        });
        m_supervisor = grant({QStringLiteral("sup-secreto-2")});
        const RunContext run{{QStringLiteral("sup-secreto-1")}, {}, VordaSession::epoch()};
        // The returned map is ignored; this call is made for the lines it logs.
        errorMapOf(EndPoint(QStringLiteral("/vendas/faturar")).post<Json>({.body = Json{{"id", 1}}, .context = run}));
        try {
            test::waitFor(EndPoint(QStringLiteral("/sistema/sessao")).get<Json>());
        } catch (const TextFailure &) {
        }
        // The scripted reply takes the place of the sign-in route, so the same identification now
        // meets a failing office.
        m_office->script("POST", QStringLiteral("/autenticar/identificacao"), {.reply = FakeReply::json(500, Json::object())});
        try {
            test::waitFor(VordaSession::signIn(identification));
        } catch (const TextFailure &) {
        }
        // Put back before the checks, because a failing check leaves the function at once and the
        // capturing handler would stay installed.
        qInstallMessageHandler(previous);

        // With no lines captured, the loop below would pass without having checked anything.
        QVERIFY(!capturedLines().isEmpty());
        for (const QString &line : capturedLines()) {
            // "Bearer" is on the list as well, so a logged authorisation header is caught even if
            // its token were masked.
            for (const QString &secret : {identification, bearer, QStringLiteral("sup-secreto-1"),
                                          QStringLiteral("sup-secreto-2"), QStringLiteral("Bearer")})
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestVordaApiInterceptor)
#include "tst_vorda_api_interceptor.moc"
