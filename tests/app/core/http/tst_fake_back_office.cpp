#include "app/core/http/http_client.h"
#include "fakes/fake_back_office.h"
#include "support/async_wait.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;
using vorda::HttpClient;
using vorda::HttpFailure;
using vorda::HttpMethod;
using vorda::fakes::FakeBackOffice;
using vorda::fakes::FakeReply;
using vorda::fakes::FakeRequest;
using vorda::fakes::FakeScript;
using vorda::fakes::Json;

namespace {

// The two check digits of a CNPJ, computed independently of the station's validator.
bool validCnpj(const std::string &digits)
{
    // Must come first: the code below indexes digits 12 and 13 without checking.
    if (digits.size() != 14)
        return false;
    // Computes the check digit that follows the first count digits. The second one also covers the
    // first, hence 12 and then 13.
    auto check = [&](int count) {
        static const int weights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int sum = 0;
        // The offset lines the weights up on the right, so the last digit used weighs 2: with
        // count 12 the weights start at the 5, with 13 at the 6. For 112223330001 the sum is 102.
        for (int i = 0; i < count; ++i)
            sum += (digits[i] - '0') * weights[13 - count + i];
        const int rest = sum % 11;
        // A rest of 0 or 1 would give 11 or 10, which is no single digit, so it becomes 0. A rest
        // of 3, as from 102, gives 8.
        return rest < 2 ? 0 : 11 - rest;
    };
    return check(12) == digits[12] - '0' && check(13) == digits[13] - '0';
}

} // namespace

// The slots share no members; each builds what it needs, so a changed state or a leftover script
// cannot reach the next test.
class TestFakeBackOffice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusRouteAnswersOverHttp()
    {
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        HttpClient client({.baseUrl = office.baseUrl()});
        const auto reply = vorda::test::waitFor(
            client.send({.path = QStringLiteral("/autenticar/identificacao/status")}));
        const Json body = Json::parse(reply.body.toStdString());
        QVERIFY2(body == Json::parse(R"({"data":{"identificacaoVorda":1}})"), body.dump().c_str());

        // Changed while the server is running, to show that the route reads the state at each
        // request and not a copy taken at the start.
        office.state()["backoffice"]["identificacaoVorda"] = 0;
        const auto refused = vorda::test::waitFor(
            client.send({.path = QStringLiteral("/autenticar/identificacao/status")}));
        QVERIFY(Json::parse(refused.body.toStdString())["data"]["identificacaoVorda"] == 0);
    }

    void fixturesAreSeeded()
    {
        // Never listens: the seeded state can be read without a port.
        FakeBackOffice office;
        const Json &state = office.state();
        QCOMPARE(state["backoffice"]["conta"].get<std::string>(), std::string("demo"));
        QCOMPARE(state["empresas"].size(), size_t(2));
        for (const Json &empresa : state["empresas"])
            QVERIFY2(validCnpj(empresa["cnpjCpf"].get<std::string>()), empresa.dump().c_str());
        bool operatorFound = false;
        for (const Json &operador : state["backoffice"]["operadores"]) {
            if (operador["identificacao"] == "1234")
                operatorFound = true;
        }
        QVERIFY(operatorFound);
        QVERIFY(!state["produtos"].empty());
        QVERIFY(!state["grupos"].empty());
        QVERIFY(!state["mesas"].empty());

        // Emptied first, so that the count of two below can only come from the reset.
        office.state()["empresas"].clear();
        office.resetState();
        QCOMPARE(office.state()["empresas"].size(), size_t(2));
    }

    void routesMatchPlaceholdersAndLogRequests()
    {
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        office.addRoute("PUT", QStringLiteral("/vendas/venda/<id>/item/<item>"),
                        [](const FakeRequest &request) {
                            return FakeReply::data(Json{{"venda", request.params["id"].toStdString()},
                                                        {"item", request.params["item"].toStdString()}});
                        });
        HttpClient client({.baseUrl = office.baseUrl()});
        // The repeated Tokens key is deliberate: both values must survive, in order, in the raw
        // query and in queryValues.
        const auto reply = vorda::test::waitFor(client.send(
            {.method = HttpMethod::put,
             .path = QStringLiteral("/vendas/venda/77/item/3"),
             .query = {{QStringLiteral("Tokens"), QStringLiteral("x")}, {QStringLiteral("Tokens"), QStringLiteral("y")}},
             .headers = {{"Authorization", "Bearer abc"}},
             .body = R"({"quantidade":2})"}));
        QVERIFY(Json::parse(reply.body.toStdString()) == Json::parse(R"({"data":{"venda":"77","item":"3"}})"));

        QCOMPARE(office.requests().size(), 1);
        const FakeRequest &logged = office.requests().first();
        QCOMPARE(logged.method, QByteArray("PUT"));
        QCOMPARE(logged.path, QStringLiteral("/vendas/venda/77/item/3"));
        QCOMPARE(logged.rawQuery, QByteArray("Tokens=x&Tokens=y"));
        QCOMPARE(logged.queryValues(QStringLiteral("Tokens")), QStringList({"x", "y"}));
        // Sent as Authorization and looked up in lower case, so the lookup must not depend on the
        // spelling.
        QCOMPARE(logged.header("authorization"), QByteArray("Bearer abc"));
        QVERIFY(logged.json() == Json::parse(R"({"quantidade":2})"));
    }

    // The stock's product list, filtered as the station asks for it, in the data envelope.
    void productListFollowsTheQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("a group, at most 100") << "inativo=false&Top=100&EmpresaId=1&GrupoId=2" << QList<qint64>{201, 202};
        QTest::newRow("by id") << "inativo=false&Id=303&EmpresaId=1" << QList<qint64>{303};
        QTest::newRow("by barcode") << "inativo=false&Top=100&EmpresaId=1&CodigoBarra=7890000001028" << QList<qint64>{102};
        // The odd capitals check that the description filter ignores case.
        QTest::newRow("by description") << "inativo=false&Top=100&EmpresaId=1&Filtro=pASTEL" << QList<qint64>{202};
        QTest::newRow("first two") << "inativo=false&Top=2&EmpresaId=1" << QList<qint64>{101, 102};
        // An id that matches nothing gives an empty list, not an error status.
        QTest::newRow("unknown id") << "inativo=false&Id=9&EmpresaId=1" << QList<qint64>{};
    }
    void productListFollowsTheQuery()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        HttpClient client({.baseUrl = office.baseUrl()});
        vorda::HttpQuery pairs;
        // Splits at the first equals sign only: Top=100 becomes Top and 100, and a further sign
        // would stay in the value.
        for (const QString &pair : query.split(QLatin1Char('&')))
            pairs.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1)});
        const auto reply = vorda::test::waitFor(client.send(
            {.path = QStringLiteral("/v2/estoque/produto"), .query = pairs, .headers = {{"Authorization", "Bearer abc"}}}));
        const Json body = Json::parse(reply.body.toStdString());
        QVERIFY2(body.is_object() && body.size() == 1 && body["data"].is_array(), body.dump().c_str());
        QList<qint64> got;
        for (const Json &product : body["data"]) {
            QVERIFY(product.contains("descricao") && product.contains("valorVenda"));
            got.append(product["id"].get<qint64>());
        }
        // Compares the order too, not just which products came.
        QCOMPARE(got, ids);

        // The same route without the Authorization header must be refused, whatever the query row.
        try {
            vorda::test::waitFor(client.send({.path = QStringLiteral("/v2/estoque/produto")}));
            QFAIL("answered without a token");
        } catch (const HttpFailure &failure) {
            QCOMPARE(failure.status(), std::optional<int>(401));
        }
    }

    void scriptsServeTheirCountThenTheRouteAnswers()
    {
        FakeBackOffice office;
        QVERIFY(office.listen() != 0);
        // The script goes before the built-in route and is used up after two requests, so the
        // third gets the normal 200.
        office.script("GET", QStringLiteral("/autenticar/identificacao/status"),
                      {.reply = FakeReply::json(503, Json{{"message", "manutenção"}}), .times = 2});
        HttpClient client({.baseUrl = office.baseUrl()});
        const vorda::HttpRequest status{.path = QStringLiteral("/autenticar/identificacao/status")};
        for (int i = 0; i < 2; ++i) {
            try {
                vorda::test::waitFor(client.send(status));
                QFAIL("the scripted 503 did not arrive");
            } catch (const HttpFailure &failure) {
                QCOMPARE(failure.status(), std::optional<int>(503));
            }
        }
        QCOMPARE(vorda::test::waitFor(client.send(status)).status, 200);

        try {
            vorda::test::waitFor(client.send({.path = QStringLiteral("/nao/existe")}));
            QFAIL("an unknown route answered");
        } catch (const HttpFailure &failure) {
            QCOMPARE(failure.status(), std::optional<int>(404));
        }
    }

    void demoProgramSaysWhereItListens()
    {
        const QString program = QStringLiteral(VORDA_TEST_BUILD_DIR "/vorda-fake-backoffice");
        if (!QFileInfo::exists(program))
            QSKIP("the demo program is not built");
        QProcess process;
        // Port 0 lets the system pick a free port, so the printed line is the only way to learn
        // the address.
        process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo")});
        QVERIFY(process.waitForStarted());
        QVERIFY(process.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        const qsizetype at = line.indexOf(QLatin1String("http://127.0.0.1:"));
        QVERIFY2(at >= 0, qPrintable(line));
        // Takes everything from the address to the end of the line, so the program must print
        // nothing after it; trimming has already removed the line break.
        HttpClient client({.baseUrl = line.mid(at)});
        QCOMPARE(vorda::test::waitFor(client.send({.path = QStringLiteral("/autenticar/identificacao/status")}))
                     .status,
                 200);
        // The wait lets the child end before its QProcess is destroyed. If a check above fails and
        // returns early, the QProcess destructor kills the child instead.
        process.kill();
        process.waitForFinished();
    }
};

// Needs an event loop for the sockets and the child process, but no display.
QTEST_GUILESS_MAIN(TestFakeBackOffice)
#include "tst_fake_back_office.moc"
