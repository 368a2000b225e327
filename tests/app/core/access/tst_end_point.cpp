/*
 * Checks what a caller of EndPoint sees for each kind of server reply and socket failure, using a
 * fake back office on the local machine. Each test signs in first, scripts the fake or points the
 * access layer at another address, makes one call and reduces its end to a small JSON value that
 * is compared with the expected one. The same fixture counts the requests that arrived, to show
 * that a call isn't repeated. The last test needs no server and classifies ready-made failures as
 * uncertain or as definite rejections.
 */
#include "app/core/access/end_point.h"
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/session/session_test_fixture.h"
#include "fakes/unaccepting_listener.h"

#include <QTcpServer>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeBackOffice;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

namespace {

// How a call ended: {"list": [...]} with the elements (records by their "id"),
// {"map": {...}} with the error map, or {"text": "..."} with a text failure.
template <typename T>
Json outcomeOf(QCoro::Task<T> task, std::function<Json(const T &)> describe)
{
    // Waits for the task, so the failure is rethrown here. An exception of another type isn't
    // caught and reaches the test framework as an unexpected one.
    try {
        return Json{{"list", describe(test::waitFor(std::move(task)))}};
    } catch (const ErrorMap &failure) {
        return Json{{"map", failure.map()}};
    } catch (const TextFailure &failure) {
        return Json{{"text", failure.text().toStdString()}};
    }
}

// A person without an id becomes null instead of being skipped, so the result has as many entries
// as there are records.
Json idsOf(const std::vector<Pessoa> &people)
{
    Json ids = Json::array();
    for (const Pessoa &person : people)
        ids.push_back(person.id ? Json(*person.id) : Json());
    return ids;
}

Json elementsOf(const std::vector<Json> &rows)
{
    return Json(rows);
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The number is read before close(), since a closed
    // server reports 0. The port stays refused as long as no other process takes it before the
    // call.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// The fake and the station store are built anew for each test function and each data row, so
// scripts and request counts don't leak from one row to the next.
class TestEndPoint : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackOffice> m_office;
    // Built on the fake office, so it is created after it and released before it.
    std::unique_ptr<test::StationStore> m_store;

    // Binds the access layer to the given address, or to the fake when none is given, and signs
    // in. It has to run before a call under test, and the address must answer, because sign-in
    // goes through the same layer.
    void signIn(test::ClientTimeouts timeouts = {}, const QString &baseUrl = {})
    {
        test::bindAccessLayer(baseUrl.isEmpty() ? m_office->baseUrl() : baseUrl, timeouts);
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        // Drops what was recorded during sign-in, so the later request counts cover the call under
        // test alone.
        m_office->clearRequests();
    }

private Q_SLOTS:
    // The order matters: the fake must listen before its address is used, and the sign-in route
    // must exist before a test signs in. If listening fails, the test function isn't run.
    void init()
    {
        m_office = std::make_unique<FakeBackOffice>();
        QVERIFY(m_office->listen() != 0);
        test::addSignInRoute(*m_office);
        m_store = std::make_unique<test::StationStore>(*m_office);
    }
    void cleanup()
    {
        // The services go first, while the store and the fake they were set up with still exist;
        // the fake goes last because the store was built on it.
        ServiceRegistry::instance().reset();
        m_store.reset();
        m_office.reset();
    }

    // Every way a call ends, as the caller sees it. "how" is what the fake (or the socket)
    // does: "reply" answers status and body; "neverReply" reads and stays silent;
    // "dropAfterRead" closes after reading; "refused" nothing listens; "connectTimeout" the
    // connection is never accepted. A map message "<socket>" stands for the socket's own
    // text (checked apart).
    void outcomes_data()
    {
        // The first five columns set up the call and the last is its expected end as JSON.
        // "reader" tells whether rows are converted to Pessoa or left as plain JSON.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<QByteArray>("outcome");
        // Written out in full, so a change in the wording shown to the user makes these rows fail.
        const QByteArray fixed = "Não foi possível confirmar a operação com o servidor. Verifique a conexão.";
        const auto reply = [](const char *tag, const char *method, int status, const QByteArray &body, bool reader,
                              const QByteArray &outcome) {
            QTest::newRow(tag) << QByteArray(method) << QStringLiteral("reply") << status << body << reader << outcome;
        };
        // Socket failures are tried with POST and no reader. Status 0 and the empty body are
        // fillers that outcomes() doesn't use for these rows.
        const auto transport = [](const char *tag, const char *how, const QByteArray &outcome) {
            QTest::newRow(tag) << QByteArray("POST") << QString::fromLatin1(how) << 0 << QByteArray() << false
                               << outcome;
        };
        reply("400 with only Message", "GET", 400, R"({"Message":"x"})", false,
              R"({"map":{"message":"x","status":400,"uncertain":false}})");
        reply("400 with only Message, post", "POST", 400, R"({"Message":"x"})", false,
              R"({"map":{"message":"x","status":400,"uncertain":false}})");
        // Without a readable message the fixed text steps in, but the status is kept and the
        // failure is not uncertain: the server did answer.
        reply("400 empty body", "GET", 400, "", false,
              R"({"map":{"message":")" + fixed + R"(","status":400,"uncertain":false}})");
        // A null message counts as missing, so the search goes on to "error".
        reply("message null, then error", "GET", 409, R"({"message":null,"error":"Conflito"})", false,
              R"({"map":{"message":"Conflito","status":409,"uncertain":false}})");
        // A message that isn't text is passed on as the JSON value it was, not turned into a
        // string.
        reply("message not a text", "GET", 422, R"({"Error":{"campo":"x"}})", false,
              R"({"map":{"message":{"campo":"x"},"status":422,"uncertain":false}})");
        reply("500 body not JSON", "GET", 500, "Internal", false,
              R"({"map":{"message":")" + fixed + R"(","status":500,"uncertain":false}})");
        transport("refused connection", "refused", R"({"map":{"message":"<socket>","status":null,"uncertain":true}})");
        // The request was read but no answer came, so the server may have carried it out; hence a
        // null status with uncertain true.
        transport("receive time-out", "neverReply",
                  R"({"map":{"message":")" + fixed + R"(","status":null,"uncertain":true}})");
        transport("connection closed without reply", "dropAfterRead",
                  R"({"map":{"message":"<socket>","status":null,"uncertain":true}})");
        // The one socket row with uncertain false: no connection was made in time, so the request
        // can't have reached the server.
        transport("connect time-out", "connectTimeout",
                  R"({"map":{"message":")" + fixed + R"(","status":null,"uncertain":false}})");
        // GET refuses 204, and refuses 201 even when the body holds data, while POST accepts that
        // same 201 reply. The refusal is a text failure and not a map.
        reply("GET 204", "GET", 204, "", false, R"({"text":"invalid status 204"})");
        reply("GET 201 with data", "GET", 201, R"({"data":[1]})", false, R"({"text":"invalid status 201"})");
        reply("POST 201 accepted", "POST", 201, R"({"data":[1]})", false, R"({"list":[1]})");
        reply("no data", "GET", 200, R"({"dados":[1]})", false,
              "{\"text\":\"[_exportObjectData] >> cant export {\\\"dados\\\":[1]}\"}");
        reply("no data, post", "POST", 200, R"({"ok":true})", false,
              "{\"text\":\"[_exportObjectData] >> cant export {\\\"ok\\\":true}\"}");
        reply("not JSON", "GET", 200, "<html>", false, R"({"text":"[_exportObjectData] >> cant export <html>"})");
        // A value that isn't a list becomes a list of one, so null gives [null] here, and further
        // down the object with id 3 gives [3] and "ok" gives ["ok"].
        reply("data null, no reader", "GET", 200, R"({"data":null})", false, R"({"list":[null]})");
        // With a reader the null reaches the conversion and fails there. Such a local failure has
        // status 500 although the server sent 200, and its map has no "uncertain" key.
        reply("data null, reader", "GET", 200, R"({"data":null})", true,
              R"({"map":{"message":"conversion failed: expected JSON object, got null","status":500}})");
        reply("data null, reader, post", "POST", 200, R"({"data":null})", true,
              R"({"map":{"message":"conversion failed: expected JSON object, got null","status":500}})");
        reply("list, reader", "GET", 200, R"({"data":[{"id":1},{"id":2,"x":0}]})", true, R"({"list":[1,2]})");
        reply("object, reader", "GET", 200, R"({"data":{"id":3}})", true, R"({"list":[3]})");
        // One bad element fails the whole call; the good record with id 1 isn't delivered.
        reply("list element not an object, reader", "GET", 200, R"({"data":[{"id":1},4]})", true,
              R"({"map":{"message":"conversion failed: expected JSON object, got number","status":500}})");
        // The outcome is a marker and not JSON, because the exact message isn't fixed here;
        // outcomes() checks its parts instead.
        reply("reader type error", "GET", 200, R"({"data":{"id":"x"}})", true, "reader-type-error");
        reply("list, no reader", "GET", 200, R"({"data":[1,"a",{"b":2}]})", false, R"({"list":[1,"a",{"b":2}]})");
        reply("text, no reader", "GET", 200, R"({"data":"ok"})", false, R"({"list":["ok"]})");
        // Replies of a quarter of a megabyte and more are parsed away from the UI thread,
        // with the same outcomes.
        const QByteArray pad(300000, 'a');
        reply("long list, reader", "GET", 200, R"({"data":[{"id":1,"nome":")" + pad + R"("},{"id":2}]})", true,
              R"({"list":[1,2]})");
        const QByteArray page = "<html>" + pad;
        // The quote stops after 2000 characters: the 6 of <html> plus 1994 letters. The size named
        // after it is that of the whole body, 6 + 300000 = 300006 bytes.
        const std::string quoted = "[_exportObjectData] >> cant export <html>" + std::string(1994, 'a') + "\u2026 (300006 bytes)";
        reply("long body not JSON", "GET", 200, page, false, Json{{"text", Json::parse("\"" + quoted + "\"")}}.dump().c_str());
    }
    void outcomes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, how);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reader);
        QFETCH(QByteArray, outcome);
        const QString path = QStringLiteral("/pessoas/pessoa");
        // Short limits, so that the rows that wait for a time-out end quickly.
        const test::ClientTimeouts timeouts{.connect = 300ms, .receive = 300ms};
        // Declared outside the branch, so the listener keeps its port until the call has ended.
        std::unique_ptr<fakes::UnacceptingListener> silent;
        // Sign-in runs against the working fake first. The rows with a dead address rebind the
        // layer afterwards, since sign-in couldn't succeed there.
        signIn(timeouts);
        if (how == QLatin1String("refused")) {
            test::bindAccessLayer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), timeouts);
        } else if (how == QLatin1String("connectTimeout")) {
            silent = std::make_unique<fakes::UnacceptingListener>();
            QVERIFY(silent->port() != 0);
            test::bindAccessLayer(QStringLiteral("http://127.0.0.1:%1").arg(silent->port()), timeouts);
        } else if (how == QLatin1String("neverReply")) {
            m_office->script(method, path, {.mode = FakeScript::Mode::neverReply});
        } else if (how == QLatin1String("dropAfterRead")) {
            m_office->script(method, path, {.mode = FakeScript::Mode::dropAfterRead});
        } else {
            m_office->script(method, path, {.reply = {.status = status, .body = body}});
        }

        const EndPoint endPoint(path);
        Json got;
        // The element type is a template argument, so each pairing of method and reader needs its
        // own call. POST yields an optional list because a caller may ask to ignore the response;
        // these calls don't, and the "ignored" marker matches no expected outcome, so an absent
        // list fails the row.
        if (method == "GET" && reader) {
            got = outcomeOf<std::vector<Pessoa>>(endPoint.get<Pessoa>({.fromJson = &Pessoa::fromJson}), idsOf);
        } else if (method == "GET") {
            got = outcomeOf<std::vector<Json>>(endPoint.get<Json>(), elementsOf);
        } else if (reader) {
            got = outcomeOf<std::optional<std::vector<Pessoa>>>(
                endPoint.post<Pessoa>({.body = Json{{"id", 1}}, .ignoreResponse = false, .fromJson = &Pessoa::fromJson}),
                [](const auto &rows) { return rows ? idsOf(*rows) : Json("ignored"); });
        } else {
            got = outcomeOf<std::optional<std::vector<Json>>>(
                endPoint.post<Json>({.body = Json{{"id", 1}}, .ignoreResponse = false}),
                [](const auto &rows) { return rows ? elementsOf(*rows) : Json("ignored"); });
        }

        if (outcome == "reader-type-error") {
            // A reader's type error names the key and arrives as a local failure.
            QVERIFY2(got.contains("map") && got["map"]["status"] == 500 && got["map"].size() == 2, got.dump().c_str());
            QVERIFY(QString::fromStdString(got["map"]["message"].get<std::string>()).contains(QLatin1String("id")));
            return;
        }
        Json expected = Json::parse(outcome.toStdString());
        if (expected.contains("map")) {
            // The keys in their order: message, status, uncertain.
            QStringList keys;
            for (auto it = got["map"].begin(); it != got["map"].end(); ++it)
                keys << QString::fromStdString(it.key());
            QStringList wanted;
            for (auto it = expected["map"].begin(); it != expected["map"].end(); ++it)
                wanted << QString::fromStdString(it.key());
            QCOMPARE(keys, wanted);
        }
        if (expected.contains("map") && expected["map"]["message"] == "<socket>") {
            // The transport's own words about the socket, not the fixed text.
            const Json &message = got["map"]["message"];
            QVERIFY2(message.is_string(), got.dump().c_str());
            const QString text = QString::fromStdString(message.get<std::string>());
            QVERIFY2(!text.isEmpty() && text != ErrorMap::kConnectionText, qPrintable(text));
            if (how == QLatin1String("refused"))
                // The system's words, in the process's message locale ("Conexão recusada" under pt_BR).
                QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ECONNREFUSED)), Qt::CaseInsensitive),
                         qPrintable(text));
            // The socket text has been checked by now, so the actual words are copied into the
            // expected value. The comparison below then still covers the status and the uncertain
            // flag.
            expected["map"]["message"] = message;
        }
        QVERIFY2(got == expected, got.dump().c_str());
        // Nothing is sent twice, whatever happened to the first send.
        if (how != QLatin1String("refused") && how != QLatin1String("connectTimeout"))
            QCOMPARE(m_office->requestsTo(method, path).size(), 1);
    }

    // A body the layer cannot read ends that call like any unreadable body, never the
    // process: a hundred thousand nested arrays (each copy, quote or free of such a value
    // goes one level down the stack per array), and a key twice in one object (which would
    // silently keep the second value).
    void unreadableBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("outcome"); // "export": the cant-export text
        // 200000 bytes of valid JSON: it is the depth, not the syntax, that makes this body
        // unreadable.
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        const QByteArray fixed = "Não foi possível confirmar a operação com o servidor. Verifique a conexão.";
        QTest::newRow("deep under data") << 200 << QByteArray("{\"data\":" + deep + "}") << QByteArray("export");
        QTest::newRow("deep without data") << 200 << deep << QByteArray("export");
        QTest::newRow("deep error body") << 400 << QByteArray("{\"Message\":" + deep + "}")
                                         << QByteArray(R"({"map":{"message":")" + fixed
                                                       + R"(","status":400,"uncertain":false}})");
        // The two ids differ on purpose: "x" would fail in the reader, but 2 would pass. If the
        // second value silently won, the call would return [2] and the row would fail.
        QTest::newRow("key twice under data") << 200 << QByteArray(R"({"data":{"id":"x","id":2}})")
                                              << QByteArray("export");
        QTest::newRow("key twice in the error body")
            << 400 << QByteArray(R"({"Message":"a","Message":"b"})")
            << QByteArray(R"({"map":{"message":")" + fixed + R"(","status":400,"uncertain":false}})");
    }
    void unreadableBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, outcome);
        signIn();
        const QString path = QStringLiteral("/pessoas/pessoa");
        m_office->script("GET", path, {.reply = {.status = status, .body = body}});

        const Json got = outcomeOf<std::vector<Pessoa>>(
            EndPoint(path).get<Pessoa>({.fromJson = &Pessoa::fromJson}), idsOf);
        // The limit of 2100 leaves room for the 35 characters of the prefix, 2000 of the body and
        // the short size note. The deep body under "data" has 200009 bytes and comes to about 2051
        // characters.
        if (outcome == "export") {
            // The body is quoted, cut short when long, so the text stays readable.
            QVERIFY2(got.contains("text"), got.dump().c_str());
            const QString text = QString::fromStdString(got["text"].get<std::string>());
            QVERIFY2(text.startsWith(QLatin1String("[_exportObjectData] >> cant export ")), qPrintable(text));
            QVERIFY2(text.size() < 2100, qPrintable(text.left(200)));
            // A short body must be quoted whole, so in the row with the repeated key both ids
            // appear in the text.
            if (body.size() < 2000)
                QCOMPARE(text, QStringLiteral("[_exportObjectData] >> cant export ") + QString::fromUtf8(body));
        } else {
            QVERIFY2(got == Json::parse(outcome.toStdString()), got.dump().c_str());
        }
        QCOMPARE(m_office->requestsTo("GET", path).size(), 1);
    }

    // The end point is created once, before the layer is bound to the second server. Getting 1 and
    // then 2 from that same object shows that it looks up its connection at the time of the call;
    // one kept from construction would give 1 twice.
    void providerLookedUpAtEachCall()
    {
        signIn();
        FakeBackOffice other;
        QVERIFY(other.listen() != 0);
        other.addRoute("GET", QStringLiteral("/x"), [](const FakeRequest &) { return FakeReply::data(2); });
        m_office->addRoute("GET", QStringLiteral("/x"), [](const FakeRequest &) { return FakeReply::data(1); });
        const EndPoint endPoint(QStringLiteral("/x"));
        QVERIFY(test::waitFor(endPoint.get<qint64>()) == std::vector<qint64>{1});
        test::bindAccessLayer(other.baseUrl());
        QVERIFY(test::waitFor(endPoint.get<qint64>()) == std::vector<qint64>{2});
    }

    // The two answers aren't opposites: 404 is neither uncertain nor a definite rejection. A null
    // status counts as uncertain even when the map says false, and so does a 500 whose map lacks
    // the key.
    void uncertainty_data()
    {
        QTest::addColumn<QByteArray>("map"); // "" a failure that is no map
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("not a map") << QByteArray() << true << false;
        QTest::newRow("uncertain") << QByteArray(R"({"message":"x","status":null,"uncertain":true})") << true << false;
        QTest::newRow("no status") << QByteArray(R"({"message":"x","status":null,"uncertain":false})") << true << false;
        QTest::newRow("500") << QByteArray(R"({"message":"x","status":500})") << true << false;
        QTest::newRow("400") << QByteArray(R"({"message":"x","status":400,"uncertain":false})") << false << true;
        QTest::newRow("409") << QByteArray(R"({"message":"x","status":409,"uncertain":false})") << false << true;
        QTest::newRow("404") << QByteArray(R"({"message":"x","status":404,"uncertain":false})") << false << false;
    }
    void uncertainty()
    {
        QFETCH(QByteArray, map);
        QFETCH(bool, uncertain);
        QFETCH(bool, rejected);
        // An empty column can't be parsed as JSON, so it selects the text failure. Both functions
        // take an exception pointer, so the failures are made directly, without a call or sign-in.
        const std::exception_ptr failure = map.isEmpty()
            ? std::make_exception_ptr(TextFailure(QStringLiteral("show-x")))
            : std::make_exception_ptr(ErrorMap(Json::parse(map.toStdString())));
        QCOMPARE(isUncertainFailure(failure), uncertain);
        QCOMPARE(isDefiniteRejection(failure), rejected);
    }
};

// Gives the tests an event loop without a GUI. The include below brings in the generated
// meta-object code, needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestEndPoint)
#include "tst_end_point.moc"
