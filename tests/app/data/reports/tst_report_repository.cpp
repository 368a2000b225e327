/*
 * Runs the report repository against a fake back office and checks both the requests it sends and
 * what the caller gets back. Before each test a new station is built, a cashier signs in and the
 * sign-in traffic is cleared, so request counts and front() refer to the call under test. The
 * listing tests show failures ending as an empty list, while the generation tests show a reply's
 * Base64 content becoming PDF bytes, no value or a failure. Error cases script the reply of one
 * route; the others let the fake answer from its own state.
 */
#include "app/core/store/memory1.h"
#include "app/data/reports/report_repository.h"
#include "support/signed_in_station.h"

#include "support/open_sales.h"

#include <QFile>
#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeScript;
using fakes::Json;

// Test data columns hold their values by meta type, so Json has to be declared before
// addColumn<Json>() and QFETCH can carry it.
Q_DECLARE_METATYPE(Json)

namespace {

// ignoreMessage() compares plain text exactly, so this must equal the logged line to the letter,
// module name included.
const char kNoConfigurations[] = "[getReportConfigs]>> orcamento not have configurations";

// The PDF that the generated report is compared with. A missing resource aborts the run, since
// empty bytes would show up later as a misleading mismatch.
QByteArray fixturePdf()
{
    QFile file(QStringLiteral(":/fakes/data/pedido.pdf"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("report fixture missing");
    return file.readAll();
}

// The sale id stays text: "123" gives [{"nome":"id","valor":"123"}], with the value in quotes.
Json orderParameter(const char *saleId)
{
    return Json::array({Json{{"nome", "id"}, {"valor", saleId}}});
}

} // namespace

class TestReportRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;

    // Valid only between init() and cleanup(), because it dereferences the station of the running
    // test.
    fakes::FakeBackOffice &office() { return *m_station->office; }

private Q_SLOTS:
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        office().clearRequests();
    }
    void cleanup() { m_station.reset(); }

    // The reports of a module in the order the back office lists them, asked with the
    // module as one query value.
    void configsOfAModule()
    {
        const std::vector<ConfiguracaoRelatorioItem> reports =
            test::waitFor(ReportRepository::getReportConfigs(QStringLiteral("orcamento")));
        // A missing code or description becomes "-", so it shows in the comparison instead of
        // being read from an empty optional.
        QStringList codes;
        for (const ConfiguracaoRelatorioItem &report : reports)
            codes << report.codigoRelatorio.value_or(QStringLiteral("-")) + QLatin1Char('/')
                    + report.descricaoRelatorio.value_or(QStringLiteral("-"));
        QCOMPARE(codes, (QStringList{"ORC001/Pedido (cupom)", "ORC002/Produção (cozinha)"}));
        QCOMPARE(office().requests().size(), 1);
        QCOMPARE(office().requests().front().path, QStringLiteral("/relatorios/configuracaorelatorio"));
        QCOMPARE(office().requests().front().rawQuery, QByteArray("Modulo=orcamento"));

        // Clearing makes front() the second request. Left unencoded, a&b=c would split into two
        // query parameters; it must arrive as a%26b%3Dc.
        office().clearRequests();
        test::waitFor(ReportRepository::getReportConfigs(QStringLiteral("a&b=c")));
        QCOMPARE(office().requests().front().rawQuery, QByteArray("Modulo=a%26b%3Dc"));
    }

    // Whatever goes wrong, the screens get an empty list and a debug line, never a failure.
    void noConfigurationsNeverFail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("data");
        QTest::addColumn<bool>("failureLine");
        QTest::newRow("module unknown") << 200 << Json::array() << false;
        QTest::newRow("no list in the first element") << 200 << Json::array({Json{{"modulo", "orcamento"}}}) << false;
        QTest::newRow("list is null") << 200 << Json::array({Json{{"relatorios", nullptr}}}) << false;
        QTest::newRow("first element not an object") << 200 << Json::array({Json("x")}) << false;
        QTest::newRow("server error") << 500 << Json{{"message", "Falha"}} << true;
        // The request succeeds here, but a report that can't be converted takes the same route as
        // a server error: failure line, then empty list.
        QTest::newRow("unreadable report")
            << 200 << Json::array({Json{{"relatorios", Json::array({Json{{"copias", "duas"}}})}}}) << true;
    }
    void noConfigurationsNeverFail()
    {
        QFETCH(int, status);
        QFETCH(Json, data);
        QFETCH(bool, failureLine);
        const FakeReply reply = status == 200 ? FakeReply::data(data) : FakeReply::json(status, data);
        office().script("GET", QStringLiteral("/relatorios/configuracaorelatorio"), {.reply = reply});
        // An expected message that is never logged fails the test, so the failure line is
        // registered just for the rows that log it. It is a pattern because the reason after the
        // colon varies.
        if (failureLine)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[getReportConfigs\\]>> orcamento failed: "));
        QTest::ignoreMessage(QtDebugMsg, kNoConfigurations);
        QVERIFY(test::waitFor(ReportRepository::getReportConfigs(QStringLiteral("orcamento"))).empty());
    }

    // A present but empty list is a module without reports, not a failure.
    void emptyListIsQuiet()
    {
        office().state()["backoffice"]["relatorios"]["orcamento"] = Json::array();
        QVERIFY(test::waitFor(ReportRepository::getReportConfigs(QStringLiteral("orcamento"))).empty());
    }

    void generateSendsTheBodyAndGivesThePdf()
    {
        const std::optional<QByteArray> pdf =
            test::waitFor(ReportRepository::generateReport(QStringLiteral("ORC001"), orderParameter("123")));
        QVERIFY(pdf);
        QCOMPARE(*pdf, fixturePdf());
        QVERIFY(pdf->startsWith("%PDF-"));
        const auto sent = office().requestsTo("POST", QStringLiteral("/relatorios/relatorio/gerarRelatorio"));
        QCOMPARE(sent.size(), 1);
        // Compared byte by byte, so the order of the keys counts as well as their values.
        QCOMPARE(sent.front().body,
                 QByteArray(R"({"empresaId":1,"codigoRelatorio":"ORC001","tipoGeracaoRelatorio":1,)"
                            R"("parametros":[{"nome":"id","valor":"123"}],)"
                            R"("configuracao":{"id":1,"tipoGeracaoRelatorio":1}})"));
    }

    void generateReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("expected"); // "none", "bytes:<text>" or the failure
        QTest::newRow("empty reply") << 200 << Json::array() << "none";
        QTest::newRow("null data") << 200 << Json() << "none";
        // A bare object is accepted as well as a list; JVBERi0= decodes to the five bytes %PDF-.
        QTest::newRow("object reply") << 200 << Json{{"conteudo", "JVBERi0="}} << "bytes:%PDF-";
        // An element without content is a failure, unlike the empty list above, which gives no
        // value.
        QTest::newRow("no content") << 200 << Json::array({Json{{"nome", "x"}}})
                                    << "format:O relatório veio sem conteúdo.";
        QTest::newRow("content not text") << 200 << Json::array({Json{{"conteudo", 12}}})
                                          << "format:O relatório veio sem conteúdo.";
        QTest::newRow("content not Base64") << 200 << Json::array({Json{{"conteudo", "%%%not base64"}}})
                                            << "format:O conteúdo do relatório não pôde ser lido.";
        QTest::newRow("refused") << 404 << Json{{"message", "Relatório não encontrado"}}
                                 << "map:Relatório não encontrado";
    }
    void generateReplies()
    {
        QFETCH(int, status);
        QFETCH(Json, data);
        QFETCH(QString, expected);
        const FakeReply reply = status == 200 ? FakeReply::data(data) : FakeReply::json(status, data);
        // A successful row calls generate() twice, so the scripted reply has to serve two
        // requests.
        office().script("POST", QStringLiteral("/relatorios/relatorio/gerarRelatorio"), {.reply = reply, .times = 2});
        const auto generate = [] {
            return ReportRepository::generateReport(QStringLiteral("ORC001"), orderParameter("1"));
        };
        // failureOf() yields the failure text and not the PDF, so on success the report is
        // generated again to read its bytes.
        QString outcome = test::failureOf(generate());
        if (outcome == QLatin1String("<no failure>")) {
            const std::optional<QByteArray> pdf = test::waitFor(generate());
            outcome = pdf ? QStringLiteral("bytes:") + QString::fromLatin1(*pdf) : QStringLiteral("none");
        }
        QCOMPARE(outcome, expected);
    }
};

QTEST_MAIN(TestReportRepository)
#include "tst_report_repository.moc"
