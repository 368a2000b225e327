#include "app/core/access/end_point.h"
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/session/session_test_fixture.h"
#include "fakes/unaccepting_listener.h"

#include <QTcpServer>
#include <QTest>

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
    try {
        return Json{{"list", describe(test::waitFor(std::move(task)))}};
    } catch (const ErrorMap &failure) {
        return Json{{"map", failure.map()}};
    } catch (const TextFailure &failure) {
        return Json{{"text", failure.text().toStdString()}};
    }
}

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
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestEndPoint : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackOffice> m_office;
    std::unique_ptr<test::StationStore> m_store;

    void signIn(test::ClientTimeouts timeouts = {}, const QString &baseUrl = {})
    {
        test::bindAccessLayer(baseUrl.isEmpty() ? m_office->baseUrl() : baseUrl, timeouts);
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        m_office->clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        m_office = std::make_unique<FakeBackOffice>();
        QVERIFY(m_office->listen() != 0);
        test::addSignInRoute(*m_office);
        m_store = std::make_unique<test::StationStore>(*m_office);
    }
    void cleanup()
    {
        ServiceRegistry::instance().reset();
        m_store.reset();
        m_office.reset();
    }

    void getReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reader");
        QTest::addColumn<QByteArray>("outcome");
        const QByteArray fixed = "Não foi possível confirmar a operação com o servidor. Verifique a conexão.";
        QTest::newRow("data null, no reader") << 200 << QByteArray(R"({"data":null})") << false
                                              << QByteArray(R"({"list":[null]})");
        QTest::newRow("data null, reader")
            << 200 << QByteArray(R"({"data":null})") << true
            << QByteArray(R"({"map":{"message":"conversion failed: expected JSON object, got null","status":500}})");
        QTest::newRow("list, reader") << 200 << QByteArray(R"({"data":[{"id":1},{"id":2,"x":0}]})") << true
                                      << QByteArray(R"({"list":[1,2]})");
        QTest::newRow("object, reader") << 200 << QByteArray(R"({"data":{"id":3}})") << true
                                        << QByteArray(R"({"list":[3]})");
        QTest::newRow("list element not an object, reader")
            << 200 << QByteArray(R"({"data":[{"id":1},4]})") << true
            << QByteArray(R"({"map":{"message":"conversion failed: expected JSON object, got number","status":500}})");
        QTest::newRow("reader type error")
            << 200 << QByteArray(R"({"data":{"id":"x"}})") << true << QByteArray("reader-type-error");
        QTest::newRow("list, no reader") << 200 << QByteArray(R"({"data":[1,"a",{"b":2}]})") << false
                                         << QByteArray(R"({"list":[1,"a",{"b":2}]})");
        QTest::newRow("text, no reader") << 200 << QByteArray(R"({"data":"ok"})") << false
                                         << QByteArray(R"({"list":["ok"]})");
        QTest::newRow("204") << 204 << QByteArray() << false << QByteArray(R"({"text":"invalid status 204"})");
        QTest::newRow("no data") << 200 << QByteArray(R"({"dados":[1]})") << false
                                 << QByteArray("{\"text\":\"[_exportObjectData] >> cant export {\\\"dados\\\":[1]}\"}");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false
                                  << QByteArray(R"({"text":"[_exportObjectData] >> cant export <html>"})");
        QTest::newRow("400 with only Message") << 400 << QByteArray(R"({"Message":"Mesa ocupada"})") << false
                                               << QByteArray(R"({"map":{"message":"Mesa ocupada","status":400,"uncertain":false}})");
        QTest::newRow("message null, then error") << 409 << QByteArray(R"({"message":null,"error":"Conflito"})") << false
                                                  << QByteArray(R"({"map":{"message":"Conflito","status":409,"uncertain":false}})");
        QTest::newRow("message not a text") << 422 << QByteArray(R"({"Error":{"campo":"x"}})") << false
                                            << QByteArray(R"({"map":{"message":{"campo":"x"},"status":422,"uncertain":false}})");
        QTest::newRow("400 empty body") << 400 << QByteArray() << false
                                        << QByteArray(R"({"map":{"message":")" + fixed + R"(","status":400,"uncertain":false}})");
        QTest::newRow("500 body not JSON") << 500 << QByteArray("Internal") << false
                                           << QByteArray(R"({"map":{"message":")" + fixed + R"(","status":500,"uncertain":false}})");
    }
    void getReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reader);
        QFETCH(QByteArray, outcome);
        signIn();
        m_office->script("GET", QStringLiteral("/pessoas/pessoa"), {.reply = {.status = status, .body = body}});
        const EndPoint endPoint(QStringLiteral("/pessoas/pessoa"));
        Json got;
        if (reader) {
            got = outcomeOf<std::vector<Pessoa>>(endPoint.get<Pessoa>({.fromJson = &Pessoa::fromJson}), idsOf);
        } else {
            got = outcomeOf<std::vector<Json>>(endPoint.get<Json>(), elementsOf);
        }
        if (outcome == "reader-type-error") {
            // A reader's type error names the key and arrives as a local failure.
            QVERIFY2(got.contains("map") && got["map"]["status"] == 500 && got["map"].size() == 2, got.dump().c_str());
            QVERIFY(QString::fromStdString(got["map"]["message"].get<std::string>()).contains(QLatin1String("id")));
        } else {
            QVERIFY2(got == Json::parse(outcome.toStdString()), got.dump().c_str());
        }
    }

    void writes()
    {
        signIn();
        m_office->addRoute("POST", QStringLiteral("/vendas/venda"),
                           [](const FakeRequest &request) { return FakeReply::data(request.json()); });
        m_office->addRoute("PUT", QStringLiteral("/vendas/venda"),
                           [](const FakeRequest &) { return FakeReply::json(201, Json{{"data", {{"id", 4}}}}); });
        m_office->addRoute("DELETE", QStringLiteral("/vendas/venda/<id>"),
                           [](const FakeRequest &) { return FakeReply::json(200, Json::object()); });
        const EndPoint sales(QStringLiteral("/vendas/venda"));
        // An ignored reply (the default) yields no records.
        QVERIFY(!test::waitFor(sales.post<Pessoa>({.body = Json{{"id", 9}}, .fromJson = &Pessoa::fromJson})));
        const auto read = test::waitFor(
            sales.post<Pessoa>({.body = Json{{"id", 9}}, .ignoreResponse = false, .fromJson = &Pessoa::fromJson}));
        QVERIFY(read && read->size() == 1 && read->front().id == 9);
        // A 2xx other than 200 is accepted on writes.
        const auto put = test::waitFor(sales.put<Json>({.body = Json{{"id", 4}}, .ignoreResponse = false}));
        QVERIFY(put && put->size() == 1 && put->front() == Json::parse(R"({"id":4})"));
        // A delete's reply is not read (this one has no "data").
        QVERIFY(!test::waitFor(EndPoint(QStringLiteral("/vendas/venda/4")).del<Json>()));

        const auto posts = m_office->requestsTo("POST", QStringLiteral("/vendas/venda"));
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.first().body, QByteArray(R"({"id":9})"));
        QCOMPARE(posts.first().header("Content-Type"), QByteArray("application/json"));
        const auto deletes = m_office->requestsTo("DELETE", QStringLiteral("/vendas/venda/4"));
        QCOMPARE(deletes.size(), 1);
        QVERIFY(deletes.first().body.isEmpty());
    }

    void transportFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<bool>("fixedText");
        QTest::newRow("receive time-out") << "neverReply" << true << true;
        QTest::newRow("connection closed without reply") << "dropAfterRead" << true << false;
        QTest::newRow("connection refused") << "refused" << true << false;
        QTest::newRow("connect time-out") << "connectTimeout" << false << true;
    }
    void transportFailures()
    {
        QFETCH(QString, failure);
        QFETCH(bool, uncertain);
        QFETCH(bool, fixedText);
        const test::ClientTimeouts timeouts{.connect = 300ms, .receive = 300ms};
        std::unique_ptr<fakes::UnacceptingListener> silent;
        signIn(timeouts);
        if (failure == QLatin1String("refused")) {
            test::bindAccessLayer(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), timeouts);
        } else if (failure == QLatin1String("connectTimeout")) {
            silent = std::make_unique<fakes::UnacceptingListener>();
            QVERIFY(silent->port() != 0);
            test::bindAccessLayer(QStringLiteral("http://127.0.0.1:%1").arg(silent->port()), timeouts);
        } else {
            m_office->script("POST", QStringLiteral("/vendas/venda"),
                             {.mode = failure == QLatin1String("neverReply") ? FakeScript::Mode::neverReply
                                                                              : FakeScript::Mode::dropAfterRead});
        }
        const Json got = outcomeOf<std::optional<std::vector<Json>>>(
            EndPoint(QStringLiteral("/vendas/venda")).post<Json>({.body = Json{{"id", 1}}}),
            [](const auto &) { return Json("sent"); });
        QVERIFY2(got.contains("map"), got.dump().c_str());
        const Json &map = got["map"];
        QCOMPARE(QByteArray::fromStdString(map.begin().key()), QByteArray("message"));
        QVERIFY(map["status"].is_null());
        QVERIFY(map["uncertain"] == uncertain);
        const QString message = QString::fromStdString(map["message"].get<std::string>());
        if (fixedText)
            QCOMPARE(message, ErrorMap::kConnectionText);
        else
            QVERIFY2(!message.isEmpty() && message != ErrorMap::kConnectionText, qPrintable(message));
        if (failure != QLatin1String("refused") && failure != QLatin1String("connectTimeout"))
            QCOMPARE(m_office->requestsTo("POST", QStringLiteral("/vendas/venda")).size(), 1);
    }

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
        const std::exception_ptr failure = map.isEmpty()
            ? std::make_exception_ptr(TextFailure(QStringLiteral("show-x")))
            : std::make_exception_ptr(ErrorMap(Json::parse(map.toStdString())));
        QCOMPARE(isUncertainFailure(failure), uncertain);
        QCOMPARE(isDefiniteRejection(failure), rejected);
    }
};

QTEST_GUILESS_MAIN(TestEndPoint)
#include "tst_end_point.moc"
