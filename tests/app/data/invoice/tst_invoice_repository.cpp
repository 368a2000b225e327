/*
 * Runs InvoiceRepository's coroutines to their end against an in-process fake back office and
 * checks three things: the requests on the wire, the state they leave behind and the failure text.
 * The fixture builds a signed-in station, two fake clocks and a scripted supervisor before each
 * test and takes them down after it. A typical test writes JSON into the office's state, calls the
 * repository through test::waitFor, or through failureOf when it should fail, and then compares
 * the request log or the raw bodies. The cached customer values, the additionals cache and the
 * clock hooks live outside the fixture, so they are reset around each test. Tables of rows come
 * from the _data slots that share a test's name.
 */
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/store/memory1.h"
#include "app/core/values/format_error.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/invoice/item_promotion.h"
#include "app/data/products/product_pricing.h"
#include "support/golden_file.h"
#include "support/json_text.h"
#include "support/prompt_answers.h"
#include "support/scoped_seam.h"
#include "support/signed_in_station.h"

#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// QTest::addColumn and QFETCH carry values in a QVariant, which takes a custom type only once it
// is declared as a metatype.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(TableModel)
Q_DECLARE_METATYPE(vorda::fakes::FakeReply)

namespace {

// The items the transfers move, as the back office holds them on sale 55.
Json itemsToMove()
{
    // Each valorLiquido is the quantity times the price used elsewhere in these tests: 2 x 54.9 =
    // 109.8 and 3 x 7.5 = 22.5.
    return Json::array(
        {Json{{"id", 5001}, {"orcamentoId", 55}, {"produtoId", 101}, {"quantidade", 2.0}, {"valorLiquido", 109.8}},
         Json{{"id", 5002}, {"orcamentoId", 55}, {"produtoId", 301}, {"quantidade", 3.0}, {"valorLiquido", 22.5}}});
}

// One-digit hour and minute plus milliseconds make the formats visible in a body: "hora" comes out
// as 9:5 without padding, while "data" ends in 09:05:07.250.
const QDateTime kNow(QDate(2025, 3, 1), QTime(9, 5, 7, 250));

// The macro has to expand to a string literal, because it is joined to the next literal at compile
// time.
QString goldenPath(const char *name)
{
    return QStringLiteral(VORDA_TEST_DATA_DIR "/invoice/") + QString::fromLatin1(name);
}

// Turns the outcome of a task into one comparable text. A TextFailure gives its text as it is,
// which is where prefixes such as "show-" and "ignore-" in the expectations come from; the other
// kinds get a prefix of their own, so a test also pins which kind was thrown. The first matching
// handler wins, so std::exception must stay last.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        // A QCoro task cannot be copied, so it is moved into the wait. Its result is dropped,
        // since only the failure matters here.
        test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    } catch (const ErrorMap &map) {
        return QStringLiteral("map:") + QString::fromLatin1(map.what());
    } catch (const records::RecordTypeError &error) {
        return QStringLiteral("type:") + QString::fromStdString(error.key());
    } catch (const FormatError &error) {
        return QStringLiteral("format:") + error.message();
    } catch (const std::exception &other) {
        return QStringLiteral("other:") + QString::fromUtf8(other.what());
    }
    // A text no test expects, so a call that wrongly succeeds shows up as a plain mismatch.
    return QStringLiteral("<no failure>");
}

// Builds a sale as the back office stores it: company 1, seller 10, not cancelled, net value 0.
// Callers pass only what differs.
Json sale(qint64 id, qint64 type, const char *numeroMesa, qint64 situacao, Json extra = Json::object())
{
    Json value{{"id", id},           {"empresaId", 1},          {"vendedorId", 10}, {"tipoPedido", type},
               {"situacao", situacao}, {"situacaoBloqueio", 1}, {"cancelado", false}, {"valorLiquido", 0.0}};
    // A null number leaves the key out altogether instead of storing null; the counter sales (type
    // 2) are built that way.
    if (numeroMesa)
        value["numeroMesa"] = numeroMesa;
    // The extras are written last, so they replace a default of the same name: {"empresaId", 2}
    // turns a sale of company 1 into one of company 2.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        value[it.key()] = it.value();
    return value;
}

// Builds the table as the screen holds it. With a sale id it is busy and its sale knows just the
// id and the type, so whether that sale is billed or cancelled can only be learnt from the office;
// without one it is open and has no sale.
TableModel place(int number, int type, std::optional<qint64> saleId = std::nullopt)
{
    std::optional<Orcamento> invoice;
    if (saleId)
        invoice = Orcamento{.id = *saleId, .tipoPedido = type};
    return TableModel(invoice, invoice ? TableStatus::busy : TableStatus::open, number, type);
}

// Goes through ProductPricing::fromJson, so the price is read as it would be from a reply. The
// description is derived from the id, which is why the item bodies contain "Produto 101" and
// "Produto 301".
Produto product(qint64 id, double price)
{
    return ProductPricing::fromJson(Json{{"id", id}, {"descricao", "Produto " + std::to_string(id)},
                                         {"unidadeId", 1}, {"valorVenda", price}});
}

Adicional additional(qint64 id)
{
    Adicional value;
    value.id = id;
    return value;
}

} // namespace

// Qt Test uses one instance for the whole run and calls init and cleanup around each test and each
// data row. The members that hold resources are therefore optionals or a unique_ptr, filled in
// init and emptied in cleanup, and none of them may be used from initTestCase.
class TestInvoiceRepository : public QObject {
    Q_OBJECT
    std::optional<test::ScopedSeam<InvoiceRepository::Clock>> m_clockSeam;
    // Kept apart from the wall clock hook so that a test can move one clock and leave the other
    // alone.
    std::optional<test::ScopedSeam<InvoiceRepository::MonotonicClock>> m_cacheClockSeam;

    // Owns the fake office. office() dereferences it unchecked, so it is valid only between init
    // and cleanup.
    std::unique_ptr<test::SignInStation> m_station;
    QDateTime m_now;
    // Milliseconds the cache clock reports. The hook reads the member on each call, so a test lets
    // time pass by assigning to it; m_now works the same way for the wall clock.
    qint64 m_elapsedMs = 0;
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Each request as "METHOD path?query", the query as it came on the wire.
    QStringList requests() const { return m_station->wireLog(test::SignInStation::Requests::withoutAuthorization); }

    // Returns the raw bytes of the index-th matching request, so comparisons also cover key order
    // and number format (2.0 is not 2). With too few requests it returns a marker text, which
    // gives a readable mismatch instead of an index out of range.
    QByteArray bodyOf(const QByteArray &method, const QString &path, int index = 0)
    {
        const QList<FakeRequest> found = office().requestsTo(method, path);
        if (found.size() <= index)
            return "<no request>";
        return found[index].body;
    }

    // Replaces the whole list of sales, including what an earlier call in the same test stored.
    void setSales(Json sales) { office().state()["vendas"] = std::move(sales); }

private Q_SLOTS:
    // Needed once for the run, not per test. The authorisations then go to the office as requests,
    // as the manual price test sees with validarIdentificacao.
    void initTestCase() { AccessRepository::installServerAuthorizer(); }

    // The station comes first because office() needs it, and the request log is emptied last so
    // that requests() starts with the test's own traffic and not with the sign-in.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInAtOpenDrawer();
        // Tests start without sales, so a lookup finds just what the test itself stored.
        office().state()["vendas"] = Json::array();
        m_now = kNow;
        m_clockSeam.emplace(&InvoiceRepository::setClock, [this] { return m_now; });
        m_elapsedMs = 0;
        m_cacheClockSeam.emplace(&InvoiceRepository::setCacheClock, [this] { return m_elapsedMs; });
        // The cache outlives the station. As the cache clock restarts at 0 for each test, an entry
        // loaded at 0 ms by an earlier test would have age 0 and still count as fresh.
        InvoiceRepository::clearAdditionalsCache();
        generalInvoiceNotifier().clearState();
        // By default the supervisor answers, so guarded operations go through. A test that wants a
        // refusal resets the answer.
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("preço combinado")});
        office().clearRequests();
    }

    // Qt Test runs this after a failed test as well, where a QCOMPARE has returned early, so
    // resets that must happen belong here and not at the end of a test.
    void cleanup()
    {
        // The prompt and the clock hooks are released while the station still exists; the station,
        // which owns the office, goes last.
        m_prompt.reset();
        m_clockSeam.reset();
        m_cacheClockSeam.reset();
        generalInvoiceNotifier().clearState();
        m_station.reset();
    }

    // ---- finding and opening a sale ----

    void getInvoiceByTable_data()
    {
        // Rows stream their values in this column order, and Qt Test checks each value's type at
        // run time. That is why the rows spell out qint64(...), QStringList{...} and Json().
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<bool>("createOnNull");
        QTest::addColumn<bool>("displayClosed");
        // Written to Keys::currentFastCashId before the call; a null Json stands for a counter
        // with no remembered sale.
        QTest::addColumn<Json>("storedCounterId");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<QStringList>("expectedRequests");
        QTest::addColumn<qint64>("expectedSale"); // 0: none

        // The lookup for an open sale sends the bare number 7, although the stored sale has "007",
        // and limits the answer to Situacao=1.
        const QString lookup7 = QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=7&Situacao=1");
        // Opening a sale first asks for the user's open cash movement, so this request stands
        // before the POST wherever a sale is opened.
        const QString movement =
            QStringLiteral("GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=10&ContaCorrenteId=3");
        const QString open = QStringLiteral("POST /vendas/venda");

        // The sale of table 003 comes first in the list, so taking the first sale without regard
        // to the number would give 880 instead of 801.
        QTest::newRow("table 7, open sale found")
            << place(7, 5) << false << false << Json() << Json::array({sale(880, 5, "003", 1), sale(801, 5, "007", 1)})
            << QStringList{lookup7} << qint64(801);
        // The only sale on table 7 has situacao 2, so the lookup for situacao 1 finds nothing.
        // Without createOnNull that is an empty result, not a failure, and nothing is opened.
        QTest::newRow("table 7, nothing open")
            << place(7, 5) << false << false << Json() << Json::array({sale(801, 5, "007", 2)}) << QStringList{lookup7}
            << qint64(0);
        // The full path in order: look up, find nothing, read the cash movement, open the sale.
        // 900 is the id the fake gives the new sale.
        QTest::newRow("table 7, nothing open, createOnNull")
            << place(7, 5) << true << false << Json() << Json::array() << QStringList{lookup7, movement, open}
            << qint64(900);
        // With displayClosed the known sale is asked for by its id and Situacao is left out, so
        // the billed sale 55 can still be shown.
        QTest::newRow("table 7 with sale 55, displayClosed")
            << place(7, 5, 55) << false << true << Json() << Json::array({sale(55, 5, "007", 2)})
            << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=7&id=55")} << qint64(55);
        // A counter has no number to search by, so with neither a sale nor a remembered id there
        // is nothing to ask and no request goes out.
        QTest::newRow("counter, no sale, no stored id")
            << place(0, 2) << false << false << Json() << Json::array() << QStringList{} << qint64(0);
        // Nothing to look up here either, so the call goes straight to the cash movement and the
        // POST.
        QTest::newRow("counter, no sale, no stored id, createOnNull")
            << place(0, 2) << true << false << Json() << Json::array() << QStringList{movement, open} << qint64(900);
        // The remembered id is looked up without Situacao even though displayClosed is false, so a
        // counter sale that was billed meanwhile is still returned.
        QTest::newRow("counter, stored id 812 billed")
            << place(0, 2) << false << false << Json(812) << Json::array({sale(812, 2, nullptr, 2)})
            << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=2&id=812")} << qint64(812);
        // A remembered id that the office no longer knows ends in an empty result. createOnNull
        // opens no new sale in this case, unlike in the row above with no stored id.
        QTest::newRow("counter, stored id 812 gone, createOnNull")
            << place(0, 2) << true << false << Json(812) << Json::array()
            << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=2&id=812")} << qint64(0);
        QTest::newRow("counter with sale 812, displayClosed")
            << place(0, 2, 812) << false << true << Json() << Json::array({sale(812, 2, nullptr, 2)})
            << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=2&id=812&id=812")} << qint64(812);
        // Asked by type alone, the back office would answer the open card 9's sale.
        QTest::newRow("card numbered 0 with sale 345")
            << place(0, 4, 345) << false << false << Json()
            << Json::array({sale(700, 4, "009", 1), sale(345, 4, "000", 1)})
            << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=4&id=345&Situacao=1")} << qint64(345);
        // Same lookup by id as in the row before, but without Situacao, since sale 345 is billed
        // (situacao 2).
        QTest::newRow("card numbered 0 with sale 345, displayClosed")
            << place(0, 4, 345) << false << true << Json() << Json::array({sale(345, 4, "000", 2)})
            << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=4&id=345")} << qint64(345);
        // A card numbered 0 without a sale cannot be told from other cards, so no lookup is made
        // and createOnNull opens nothing. Card 9's sale 700 must not be returned.
        QTest::newRow("card numbered 0, no sale, createOnNull")
            << place(0, 4) << true << false << Json() << Json::array({sale(700, 4, "009", 1)}) << QStringList{}
            << qint64(0);
    }

    void getInvoiceByTable()
    {
        QFETCH(TableModel, table);
        QFETCH(bool, createOnNull);
        QFETCH(bool, displayClosed);
        QFETCH(Json, storedCounterId);
        QFETCH(Json, sales);
        QFETCH(QStringList, expectedRequests);
        QFETCH(qint64, expectedSale);

        // Written for every row, null included, so that the value read back after the call is
        // known.
        test::waitFor(Memory1::write(Keys::currentFastCashId, storedCounterId));
        setSales(sales);
        const std::optional<Orcamento> found =
            test::waitFor(InvoiceRepository::getInvoiceByTable(table, createOnNull, displayClosed));
        // Compares the requests with their full queries and their order, so an extra, missing or
        // reordered request fails the row.
        QCOMPARE(requests(), expectedRequests);
        // Keeps three outcomes apart: 0 for no sale, -1 for a sale that came without an id,
        // otherwise the id.
        QCOMPARE(found ? found->id.value_or(-1) : qint64(0), expectedSale);

        // The rows that open a sale are recognised by their POST, so these checks need no column
        // of their own.
        const QList<FakeRequest> opened = office().requestsTo("POST", QStringLiteral("/vendas/venda"));
        if (!opened.isEmpty()) {
            const Json body = opened.front().json();
            // A new counter sale is sent without a table number, and its id 900 is remembered so
            // the counter can find it again.
            if (table.invoiceType() == 2) {
                QVERIFY(!body.contains("numeroMesa"));
                QCOMPARE_JSON(test::waitFor(Memory1::read(Keys::currentFastCashId)), Json(900));
            } else {
                // For a table the number goes out padded to three digits, 7 as "007", and the
                // remembered counter sale is left untouched.
                QCOMPARE_JSON(body.value("numeroMesa", Json()), Json("007"));
                QCOMPARE_JSON(test::waitFor(Memory1::read(Keys::currentFastCashId)), storedCounterId);
            }
        }
    }

    void getInvoiceByTableNeedsACompany()
    {
        // With no company selected the call must fail before it sends anything, since the lookup's
        // query starts with EmpresaId.
        globalNotifier().selectCompany(std::nullopt);
        QCOMPARE(failureOf(InvoiceRepository::getInvoiceByTable(place(7, 5))),
                 QStringLiteral("show-Selecione uma empresa autorizada para operar."));
        QVERIFY(requests().isEmpty());
    }

    void createInvoiceBody_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QString>("golden");
        QTest::newRow("no cached customer") << false << "create_invoice_plain.json";
        QTest::newRow("cached customer and flag") << true << "create_invoice_customer.json";
    }

    void createInvoiceBody()
    {
        QFETCH(bool, withCustomer);
        QFETCH(QString, golden);
        // The notifier is shared by the whole process: the values set here are what createInvoice
        // picks up for the body.
        GeneralInvoiceNotifier &cached = generalInvoiceNotifier();
        if (withCustomer) {
            cached.updateCachedObs(QStringLiteral("sem cebola"));
            cached.updateCachedNoRegistredCustomer(true);
            cached.updateCachedCustomer(Pessoa::fromJson(Json{{"id", 44},
                                                              {"razaoSocial", "Maria Souza"},
                                                              {"cnpjCpf", "123.456.789-09"},
                                                              {"telefone", "11999990000"},
                                                              {"bairro", "Centro"},
                                                              {"cidadeId", 3550308},
                                                              {"logradouro", "Rua das Acácias"},
                                                              {"numero", "12"},
                                                              {"uf", "SP"}}));
        }
        // Created after the updates above, so it counts only the notifications that come out of
        // createInvoice.
        QSignalSpy notifications(&cached, &GeneralInvoiceNotifier::changed);
        const std::optional<Orcamento> opened = test::waitFor(InvoiceRepository::createInvoice(place(7, 5)));
        QVERIFY(opened && opened->id == 900);
        // The body is compared with a stored golden file, one for each row, because the customer
        // row adds many fields.
        QVERIFY(test::matchesGolden(goldenPath(golden.toLatin1().constData()),
                                    bodyOf("POST", QStringLiteral("/vendas/venda"))));
        // Two notifications in both rows, so createInvoice notifies even when nothing was cached.
        QCOMPARE(notifications.size(), 2);
        QVERIFY(!cached.cachedCustomer());
        QVERIFY(!cached.cachedNoRegistredCustomer());
        // Opening a sale uses up the cached customer and the flag, but the cached observation
        // stays.
        QCOMPARE(cached.cachedObs(), withCustomer ? std::optional<QString>(QStringLiteral("sem cebola")) : std::nullopt);
    }

    // A failed POST, or a reply that is no sale, leaves the cached values and the stored id.
    void createInvoiceFailureKeepsTheCache_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        // The office's own message has to survive into the failure.
        QTest::newRow("500") << FakeReply::json(500, Json{{"message", "falhou"}}) << "falhou";
        // Here the request succeeds and the reading fails: the id is a text, and the failure names
        // the field as Orcamento.id.
        QTest::newRow("sale whose id is text") << FakeReply::data(Json::array({Json{{"id", "x"}}})) << "Orcamento.id";
    }

    void createInvoiceFailureKeepsTheCache()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        GeneralInvoiceNotifier &cached = generalInvoiceNotifier();
        cached.updateCachedNoRegistredCustomer(true);
        cached.updateCachedCustomer(Pessoa::fromJson(Json{{"id", 44}}));
        // The script answers the POST in place of the fake's normal handling, so no sale 900 comes
        // back.
        office().script("POST", QStringLiteral("/vendas/venda"), {.reply = reply});
        // A counter is used because it is the kind of place that remembers its new sale. With
        // createOnNull and no stored id it goes straight to opening one, so the scripted reply is
        // what it meets.
        const QString seen = failureOf(InvoiceRepository::getInvoiceByTable(place(0, 2), true));
        QVERIFY2(seen.startsWith(QLatin1String("map:")) && seen.contains(failure), qPrintable(seen));
        QVERIFY(cached.cachedCustomer() && cached.cachedCustomer()->id == 44);
        QCOMPARE(cached.cachedNoRegistredCustomer(), std::optional<bool>(true));
        // Still null: the id may be stored only after a readable sale has come back.
        QCOMPARE_JSON(test::waitFor(Memory1::read(Keys::currentFastCashId)), Json());
    }

    void cashMovement()
    {
        std::optional<Movimento> movement = test::waitFor(InvoiceRepository::getUserMoviment());
        QVERIFY(movement && movement->id == 77);
        QCOMPARE(requests(), QStringList{QStringLiteral(
                                 "GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=10&ContaCorrenteId=3")});

        // With no open movement a sale cannot be opened, and the refusal comes before the POST.
        office().state()["movimentos"] = Json::array();
        QCOMPARE(failureOf(InvoiceRepository::createInvoice(place(7, 5))), QStringLiteral("show-Usuário sem conta corrente"));
        QVERIFY(office().requestsTo("POST", QStringLiteral("/vendas/venda")).isEmpty());

        // A failed request gives a different text from an empty answer, and the office's message
        // "x" is not shown to the user.
        office().script("GET", QStringLiteral("/financeiro/movimento/movimentoAberto"),
                        {.reply = FakeReply::json(500, Json{{"message", "x"}})});
        QCOMPARE(failureOf(InvoiceRepository::getUserMoviment()), QStringLiteral("show-Usuário sem caixa disponível"));
    }

    // ---- reading sales ----

    void invoiceById()
    {
        // Sale 56 belongs to company 2 while the station works for company 1.
        setSales(Json::array({sale(55, 5, "007", 1), sale(56, 5, "008", 1, Json{{"empresaId", 2}})}));
        const std::optional<Orcamento> found = test::waitFor(InvoiceRepository::getInvoiceById(55));
        QVERIFY(found && found->id == 55);
        QCOMPARE(failureOf(InvoiceRepository::getInvoiceById(56)),
                 QStringLiteral("show-A venda não pertence à empresa selecionada."));
        // An unknown id gives an empty result and no failure, unlike a sale of another company,
        // which is refused with a message.
        QVERIFY(!test::waitFor(InvoiceRepository::getInvoiceById(57)));
        QCOMPARE(requests().last(), QStringLiteral("GET /vendas/venda/57"));
    }

    void openInvoices_data()
    {
        QTest::addColumn<bool>("includeBilled");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        // Both the open and the billed row expect this same query, so billed sales are sorted out
        // by the station after the reply and not by the office.
        const QString base = QStringLiteral(
            "GET /v2/vendas/venda?Top=100&TipoPedido=2&EmpresaId=1&VendedorId=10&DataInicial=2025-03-01&DataFinal=2025-03-02");
        QTest::newRow("open only") << false << QString() << base << QList<qint64>{1};
        QTest::newRow("billed too") << true << QString() << base << QList<qint64>{1, 2};
        // The filter is sent as Id, and its space is encoded as a plus sign: "1 2" becomes Id=1+2.
        QTest::newRow("encoded filter") << false << "1 2" << base + QStringLiteral("&Id=1+2") << QList<qint64>{};
    }

    void openInvoices()
    {
        QFETCH(bool, includeBilled);
        QFETCH(QString, filter);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        const Json day{{"dataEmissao", "2025-03-01T10:00:00"}};
        // Adds the issue date to a row's own changes. It works on a copy, so one sale's changes do
        // not leak into the next.
        const auto at = [&day](Json extra) {
            Json merged = day;
            merged.update(extra);
            return merged;
        };
        // The fake answers everything of the period; the station keeps only its own.
        office().addRoute("GET", QStringLiteral("/v2/vendas/venda"), [this](const FakeRequest &) {
            // Reads the state when the request arrives, so the sales set after this route is added
            // are the ones served.
            return FakeReply::data(office().state()["vendas"]);
        });
        // One sale for each reason to be left out: 2 is billed, 3 is of another company, 4 of
        // another seller, 5 is a table sale and 6 is cancelled. That leaves 1, or 1 and 2 with
        // includeBilled; the cancelled sale stays out either way.
        setSales(Json::array({sale(1, 2, nullptr, 1, at(Json::object())), sale(2, 2, nullptr, 2, at(Json::object())),
                              sale(3, 2, nullptr, 1, at({{"empresaId", 2}})),
                              sale(4, 2, nullptr, 1, at({{"vendedorId", 11}})), sale(5, 5, "005", 1, at(Json::object())),
                              sale(6, 2, nullptr, 1, at({{"cancelado", true}}))}));
        // The filter row is only about the query text, so the office has nothing to return.
        if (!filter.isEmpty())
            setSales(Json::array());
        // The unfiltered rows pass a present but empty text, which must add no Id parameter to the
        // query.
        const std::vector<Orcamento> found = test::waitFor(InvoiceRepository::getOpenInvoices(
            includeBilled, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-02"),
            filter.isEmpty() ? std::optional<QString>(QString()) : std::optional<QString>(filter)));
        QList<qint64> ids;
        for (const Orcamento &each : found)
            ids << each.id.value_or(-1);
        QCOMPARE(ids, expected);
        QCOMPARE(requests(), QStringList{query});
    }

    // ---- items and additionals ----

    void invoiceItems()
    {
        setSales(Json::array({sale(55, 5, "007", 1)}));
        // The items cover the forms valorAdicionais can take: zero, absent, a whole number and a
        // decimal.
        office().state()["vendaItens"] = Json::array({
            Json{{"id", 1}, {"orcamentoId", 55}, {"produtoId", 101}, {"valorAdicionais", 0}},
            Json{{"id", 2}, {"orcamentoId", 55}, {"produtoId", 102}},
            Json{{"id", 3}, {"orcamentoId", 55}, {"produtoId", 103}, {"valorAdicionais", 16}},
            Json{{"id", 4}, {"orcamentoId", 55}, {"produtoId", 101}, {"valorAdicionais", 6.0}},
        });
        office().state()["vendaItemAdicionais"] = Json::array({
            Json{{"adicional", {{"id", 63}}}, {"orcamentoItemId", 3}, {"adicionalId", 63}, {"quantidade", 2},
                 {"valorTotal", 16}, {"id", 9}},
        });
        const std::vector<InvoiceItemRecord> items = test::waitFor(InvoiceRepository::getInvoiceItens(place(7, 5, 55)));
        // Additionals are asked for only where valorAdicionais is not zero, so items 3 and 4 cost
        // a request each and items 1 and 2 none.
        QCOMPARE(requests(), (QStringList{QStringLiteral("GET /vendas/venda/55/item"),
                                          QStringLiteral("GET /vendas/venda/55/item/3/adicional?OrcamentoItemId=3"),
                                          QStringLiteral("GET /vendas/venda/55/item/4/adicional?OrcamentoItemId=4")}));
        QCOMPARE(items.size(), std::size_t(4));
        // Never asked for, so the value is absent. Item 4 below was asked for and has none, which
        // gives an empty list; the two cases must stay distinct.
        QVERIFY(!items[0].additionals && !items[1].additionals);
        QVERIFY(items[2].additionals && items[2].additionals->size() == 1);
        const OrcamentoItemAdicionalExternal &extra = items[2].additionals->front();
        // Whole numbers read as decimals.
        QCOMPARE(extra.quantidade, 2.0);
        QCOMPARE(extra.valorTotal, 16.0);
        // Fields the reply lacked are written as null and the quantities as decimals, in this
        // fixed key order.
        QCOMPARE(extra.toJson(), QStringLiteral(R"({"adicional":{"id":63,"unidadeId":null,"valorUnitario":null,)"
                                                R"("inativo":null,"descricao":null},"orcamentoItemId":3,)"
                                                R"("adicionalId":63,"quantidade":2.0,"valorTotal":16.0,"id":9})"));
        QVERIFY(items[3].additionals && items[3].additionals->empty());
    }

    void invoiceItemsWithoutASale()
    {
        // Without a sale on the table the call first looks for an open one. None is found, so the
        // list is empty and no item request follows.
        const std::vector<InvoiceItemRecord> items = test::waitFor(InvoiceRepository::getInvoiceItens(place(7, 5)));
        QVERIFY(items.empty());
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=7&Situacao=1")});
    }

    void itemAdditionalReader_data()
    {
        // Each row spoils one key of a map that is otherwise readable, and the error has to name
        // that key.
        QTest::addColumn<Json>("change");
        QTest::addColumn<QString>("key");
        QTest::newRow("id as text") << Json{{"id", "9"}} << "id";
        // A fractional number is refused for an id and not cut down to 3.
        QTest::newRow("fractional item id") << Json{{"orcamentoItemId", 3.5}} << "orcamentoItemId";
        QTest::newRow("amount as text") << Json{{"valorTotal", "16"}} << "valorTotal";
        // The nested adicional is required; null does not count as a missing optional value.
        QTest::newRow("no adicional") << Json{{"adicional", nullptr}} << "adicional";
    }

    void itemAdditionalReader()
    {
        QFETCH(Json, change);
        QFETCH(QString, key);
        // A complete map with whole numbers for the amounts, so any error comes from the row's
        // change.
        Json map{{"adicional", {{"id", 63}}}, {"orcamentoItemId", 3}, {"adicionalId", 63}, {"quantidade", 2},
                 {"valorTotal", 16}, {"id", 9}};
        map.update(change);
        try {
            OrcamentoItemAdicionalExternal::fromMap(map);
            // Reached only if the reader accepted the spoiled map; without it such a row would
            // pass unnoticed.
            QFAIL("read");
        } catch (const records::RecordTypeError &error) {
            QCOMPARE(QString::fromStdString(error.key()), key);
        }
    }

    // The cache ages on its own monotonic clock, whatever the wall clock does.
    void additionalsCache()
    {
        const QString path = QStringLiteral("/estoque/produto/101/produtoadicional/getAdicionaisProduto");
        QCOMPARE(test::waitFor(InvoiceRepository::getItemAddtionals(101)).size(), std::size_t(2));
        // An age of 179 s is below the limit of 180 s, so the second call is served from the cache
        // and the count of GETs stays at 1.
        m_elapsedMs = 179'000;
        QCOMPARE(test::waitFor(InvoiceRepository::getItemAddtionals(101)).size(), std::size_t(2));
        QCOMPARE(office().requestsTo("GET", path).size(), 1);
        // The limit itself is already too old: at exactly 180,000 ms the entry is fetched again.
        m_elapsedMs = 180'000;
        test::waitFor(InvoiceRepository::getItemAddtionals(101));
        QCOMPARE(office().requestsTo("GET", path).size(), 2);

        InvoiceRepository::clearAdditionalsCache();
        QVERIFY(!InvoiceRepository::cachedAdditionals(101));
        // A failed request must leave no entry behind, and neither may the unreadable list
        // scripted next. Otherwise the product would appear to have no additionals until the entry
        // expired.
        office().script("GET", path, {.reply = FakeReply::json(500, Json{{"message", "x"}})});
        QVERIFY(failureOf(InvoiceRepository::getItemAddtionals(101)).startsWith(QLatin1String("map:")));
        office().script("GET", path, {.reply = FakeReply::data(Json::array({Json{{"id", "x"}}}))});
        QVERIFY(failureOf(InvoiceRepository::getItemAddtionals(101)).startsWith(QLatin1String("map:")));
        QVERIFY(!InvoiceRepository::cachedAdditionals(101));
        test::waitFor(InvoiceRepository::getItemAddtionals(101));
        // Two GETs from the ageing part, then the failed one, the unreadable one and the good one:
        // 5. Had either failure been cached, the count would be lower.
        QCOMPARE(office().requestsTo("GET", path).size(), 5);
    }

    // A wall clock set back (or forward) changes nothing: an entry is fresh for 180 s of
    // the cache's monotonic clock.
    void additionalsCacheIgnoresTheWallClock_data()
    {
        QTest::addColumn<qint64>("wallShiftSecs");
        QTest::addColumn<qint64>("elapsedSecs");
        // Counts the first load too, so 1 means the second call was served from the cache and 2
        // that it was fetched again.
        QTest::addColumn<int>("gets");
        QTest::newRow("wall clock set back an hour, 180 s elapsed") << qint64(-3600) << qint64(180) << 2;
        QTest::newRow("wall clock set back a day, 200 s elapsed") << qint64(-86400) << qint64(200) << 2;
        // Measured by the wall clock the entry would be a day old, yet it is 10 s old on the cache
        // clock and stays fresh.
        QTest::newRow("wall clock a day ahead, 10 s elapsed") << qint64(86400) << qint64(10) << 1;
    }

    void additionalsCacheIgnoresTheWallClock()
    {
        QFETCH(qint64, wallShiftSecs);
        QFETCH(qint64, elapsedSecs);
        QFETCH(int, gets);
        const QString path = QStringLiteral("/estoque/produto/101/produtoadicional/getAdicionaisProduto");
        test::waitFor(InvoiceRepository::getItemAddtionals(101));
        // Both clocks move only after the first load, so the entry carries the time before the
        // shift.
        m_now = kNow.addSecs(wallShiftSecs);
        m_elapsedMs = elapsedSecs * 1000;
        test::waitFor(InvoiceRepository::getItemAddtionals(101));
        QCOMPARE(office().requestsTo("GET", path).size(), gets);
    }

    void noteByInvoice_data()
    {
        QTest::addColumn<Json>("notes");
        QTest::addColumn<bool>("includeCancelled");
        QTest::addColumn<qint64>("expectedId"); // 0: none
        QTest::addColumn<Json>("expectedNumber");
        // Both notes have situacao 5, the value treated as cancelled here. When cancelled notes
        // are allowed, the first of them is taken.
        const Json cancelled = Json::array({Json{{"id", 1}, {"orcamentoId", 55}, {"situacao", 5}, {"numero", "000123"}},
                                            Json{{"id", 2}, {"orcamentoId", 55}, {"situacao", 5}}});
        QTest::newRow("only cancelled") << cancelled << false << qint64(0) << Json();
        // The number arrives as zero-padded text and is read as a number: "000123" gives 123.
        QTest::newRow("only cancelled, included") << cancelled << true << qint64(1) << Json(123);
        // The cancelled note is skipped although it comes first, and a number that is not numeric
        // ("abc") reads as 0.
        QTest::newRow("the first not cancelled")
            << Json::array({cancelled[0], Json{{"id", 3}, {"orcamentoId", 55}, {"situacao", 2}, {"numero", "abc"}}})
            << false << qint64(3) << Json(0);
    }

    void noteByInvoice()
    {
        QFETCH(Json, notes);
        QFETCH(bool, includeCancelled);
        QFETCH(qint64, expectedId);
        QFETCH(Json, expectedNumber);
        office().state()["notasFiscais"] = notes;
        const std::optional<NotaFiscal> note = test::waitFor(InvoiceRepository::getNoteByInvoice(55, includeCancelled));
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /fiscal/notafiscal?OrcamentoId=55")});
        QCOMPARE(note ? note->id.value_or(-1) : qint64(0), expectedId);
        // Without a note there is no number to compare; the id check above already covers that
        // case.
        if (note)
            QCOMPARE_JSON(note->numero.value_or(Json()), expectedNumber);
    }

    // ---- sending items ----

    void addItemListBody()
    {
        setSales(Json::array({sale(55, 5, "007", 1)}));
        // Has both additionals and an observation, while the second item has neither, so the two
        // bodies show how present and absent values are written.
        LocalProductItem first{2, product(101, 54.9), AdditionalQuantities{{additional(61), 1}, {additional(62), 2}},
                               QStringLiteral("sem sal")};
        LocalProductItem second{1.5, product(301, 7.5), std::nullopt, std::nullopt};
        int sent = 0;
        // The callback runs once for each item that was sent, and the result is the sale the items
        // went to.
        const Orcamento target = test::waitFor(
            InvoiceRepository::addItemList([&sent] { ++sent; }, {first, second}, place(7, 5, 55)));
        QCOMPARE(target.id, std::optional<qint64>(55));
        QCOMPARE(sent, 2);
        const QString path = QStringLiteral("/vendas/venda/55/item");
        // Compared byte by byte, so this pins key order, decimals written as 2.0 and 1.0, and the
        // date and hour formats taken from kNow.
        QCOMPARE(bodyOf("POST", path, 0),
                 QByteArray(R"({"data":"2025-03-01 09:05:07.250","hora":"9:5","orcamentoId":55,"descricao":"Produto 101",)"
                            R"("produtoId":101,"unidadeId":1,"tipoMovimentacaoId":1,"valorUnitario":54.9,"tipoPreco":"V",)"
                            R"("precoAlteradoManualmente":false,"quantidade":2.0,"funcionarioId":10,"observacao":"sem sal",)"
                            R"("listaAdicionais":[{"orcamentoItemId":55,"adicionalId":61,"quantidade":1.0},)"
                            R"({"orcamentoItemId":55,"adicionalId":62,"quantidade":2.0}]})"));
        // Absent values are not handled alike: listaAdicionais is left out of the body, while
        // observacao is sent as null.
        QCOMPARE(bodyOf("POST", path, 1),
                 QByteArray(R"({"data":"2025-03-01 09:05:07.250","hora":"9:5","orcamentoId":55,"descricao":"Produto 301",)"
                            R"("produtoId":301,"unidadeId":1,"tipoMovimentacaoId":1,"valorUnitario":7.5,"tipoPreco":"V",)"
                            R"("precoAlteradoManualmente":false,"quantidade":1.5,"funcionarioId":10,"observacao":null})"));
        // The fake priced it: 2 x 54.9 + 6.0 + 2 x 4.5, then 1.5 x 7.5.
        QCOMPARE(office().state()["vendas"][0]["valorLiquido"].get<double>(), 2 * 54.9 + 6.0 + 9.0 + 1.5 * 7.5);
    }

    void addItemListStopsAtTheFirstFailure_data()
    {
        // Held as an int because the enum has no metatype declared; the test casts it back.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("storedItems");
        QTest::newRow("500") << int(FakeScript::Mode::reply) << R"("message":"Estoque insuficiente","status":500)" << 2;
        // When the connection drops after the request was read, the sender cannot know whether it
        // was applied, and the failure says so with "uncertain".
        QTest::newRow("connection dropped") << int(FakeScript::Mode::dropAfterRead) << R"("uncertain":true)" << 2;
        // The back office kept the item and still answered an error: nothing is sent again.
        QTest::newRow("applied, then 500") << int(FakeScript::Mode::applyThenReply)
                                           << R"("message":"Estoque insuficiente","status":500)" << 3;
    }

    void addItemListStopsAtTheFirstFailure()
    {
        QFETCH(int, mode);
        QFETCH(QString, failure);
        QFETCH(int, storedItems);
        setSales(Json::array({sale(55, 5, "007", 1)}));
        const QString path = QStringLiteral("/vendas/venda/55/item");
        int calls = 0;
        std::vector<LocalProductItem> items;
        // Products 101 to 105, so the product id in a body tells which item was sent.
        for (int i = 0; i < 5; ++i)
            items.push_back(LocalProductItem{1, product(101 + i, 10), std::nullopt, std::nullopt});
        // The third send fails (a script added while a request is logged answers that request).
        connect(&office(), &fakes::FakeBackOffice::requestReceived, this, [&](const FakeRequest &request) {
            // The request is already in the log when this signal arrives, so a count of 3 means
            // the third POST is the one being answered.
            if (request.method == "POST" && office().requestsTo("POST", path).size() == 3)
                office().script("POST", path, {.mode = FakeScript::Mode(mode),
                                               .reply = FakeReply::json(500, Json{{"message", "Estoque insuficiente"}})});
        });
        const QString seen = failureOf(InvoiceRepository::addItemList([&calls] { ++calls; }, items, place(7, 5, 55)));
        QVERIFY2(seen.startsWith(QLatin1String("map:")) && seen.contains(failure), qPrintable(seen));
        // The callback runs only after a successful send, so the third item is not counted even in
        // the row where the office kept it.
        QCOMPARE(calls, 2);
        // Exactly three: the failed item is not repeated, which could store it twice, and the
        // fourth and fifth are not tried.
        QCOMPARE(office().requestsTo("POST", path).size(), 3);
        QCOMPARE_JSON(office().requestsTo("POST", path)[2].json()["produtoId"], Json(103));
        // Counts what the office really holds: 2 when the third item was refused or lost, 3 when
        // it was applied before the error.
        int stored = 0;
        for (const Json &item : office().state()["vendaItens"])
            stored += item.value("orcamentoId", Json()) == 55 ? 1 : 0;
        QCOMPARE(stored, storedItems);
    }

    void addItemListManualPrice()
    {
        setSales(Json::array({sale(55, 5, "007", 1)}));
        // The price goes up from 119.0 to 130.0, so the permission asked for is the one checked
        // below, ALTVALORPRODVENDAACRESC.
        const Produto manual = ProductPricing::manualProduct(product(102, 119.0), 130.0);
        // The manual price sits between two ordinary items, so the test can see that its token
        // reaches neither the one before nor the one after.
        std::vector<LocalProductItem> items{{1, product(101, 54.9), std::nullopt, std::nullopt},
                                            {1, manual, std::nullopt, std::nullopt},
                                            {1, product(103, 62.5), std::nullopt, std::nullopt}};
        int calls = 0;
        test::waitFor(InvoiceRepository::addItemList([&calls] { ++calls; }, items, place(7, 5, 55)));
        QCOMPARE(calls, 3);
        // One question for three items: the ordinary prices need no supervisor.
        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Operação na venda")});
        const QList<FakeRequest> validations =
            office().requestsTo("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"));
        QCOMPARE(validations.size(), 1);
        QCOMPARE_JSON(validations[0].json()["objeto"], Json("ALTVALORPRODVENDAACRESC"));
        const QList<FakeRequest> posts = office().requestsTo("POST", QStringLiteral("/vendas/venda/55/item"));
        QCOMPARE(posts.size(), 3);
        QVERIFY(posts[0].queryValues(QStringLiteral("Tokens")).isEmpty() && !posts[0].json().contains("tokens"));
        // The token granted for this item travels in the query of its own POST.
        QCOMPARE(posts[1].queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("lib-ALTVALORPRODVENDAACRESC-1")});
        QCOMPARE_JSON(posts[1].json()["tipoPreco"], Json("M"));
        QVERIFY(posts[2].queryValues(QStringLiteral("Tokens")).isEmpty() && !posts[2].json().contains("tokens"));

        // Refused: nothing from that item on.
        office().clearRequests();
        // An empty answer is a supervisor who cancels the prompt.
        m_prompt->answer.reset();
        calls = 0;
        QCOMPARE(failureOf(InvoiceRepository::addItemList([&calls] { ++calls; }, items, place(7, 5, 55))),
                 QStringLiteral("ignore-Operação cancelada"));
        // The first item had already gone out when the prompt was cancelled and is not taken back.
        // The third needs no permission but is not sent either, since the list stops at the
        // refusal.
        QCOMPARE(calls, 1);
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/55/item")).size(), 1);
    }

    // The table's sale was billed meanwhile: the items go to a newly opened sale, which is
    // the one production must be confirmed for.
    void addItemListToANewSale()
    {
        setSales(Json::array({sale(55, 5, "007", 2)}));
        // An empty callback is allowed. The caller has to use the returned sale, because it may
        // differ from the one on the table it passed in.
        const Orcamento target = test::waitFor(InvoiceRepository::addItemList(
            {}, {LocalProductItem{1, product(101, 54.9), std::nullopt, std::nullopt}}, place(7, 5, 55)));
        QCOMPARE(target.id, std::optional<qint64>(900));
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/900/item")).size(), 1);
        QVERIFY(office().requestsTo("POST", QStringLiteral("/vendas/venda/55/item")).isEmpty());
    }

    void addItemListRefusals_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("expectedRequests");
        // The one request a refused counter may cause; it reads the sale's current state, which
        // the screen's copy does not have.
        const QString counterLookup = QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=2&id=812");
        // A table whose sale was billed gets a new one, but a counter with a sale of its own is
        // refused.
        QTest::newRow("billed counter") << place(0, 2, 812) << Json::array({sale(812, 2, nullptr, 2)})
                                        << "show-Esse orçamento não permite edição" << QStringList{counterLookup};
        QTest::newRow("counter billed with a fiscal note")
            << place(0, 2, 812) << Json::array({sale(812, 2, nullptr, 6)}) << "show-Esse orçamento não permite edição"
            << QStringList{counterLookup};
        QTest::newRow("cancelled counter")
            << place(0, 2, 812) << Json::array({sale(812, 2, nullptr, 1, Json{{"cancelado", true}})})
            << "show-Esse orçamento não permite edição" << QStringList{counterLookup};
        // Refused without any request, for there is no sale id and the number 0 identifies no
        // card.
        QTest::newRow("card numbered 0 without a sale")
            << place(0, 4) << Json::array({sale(700, 4, "009", 1)}) << "show-Não foi possivel criar o orcamento 0"
            << QStringList{};
    }

    void addItemListRefusals()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, sales);
        QFETCH(QString, failure);
        QFETCH(QStringList, expectedRequests);
        setSales(sales);
        int calls = 0;
        QCOMPARE(failureOf(InvoiceRepository::addItemList(
                     [&calls] { ++calls; }, {LocalProductItem{1, product(101, 54.9), std::nullopt, std::nullopt}}, table)),
                 failure);
        // Refused before the first send, so the callback never runs; the request log shows that no
        // sale was opened and no item posted.
        QCOMPARE(calls, 0);
        QCOMPARE(requests(), expectedRequests);
    }

    // ---- other changes ----

    void simpleChanges()
    {
        // Starts out billed (situacao 2), so that the reopening further down has something to
        // change.
        setSales(Json::array({sale(55, 5, "007", 2)}));
        // Right and top margins are stored and the left one is not: it must come out as 0, while 4
        // and 1.5 keep their number form.
        test::waitFor(Memory1::write(Keys::impressoraMargemDireita, Json(4)));
        test::waitFor(Memory1::write(Keys::impressoraMargemTopo, Json(1.5)));
        Orcamento sale55;
        sale55.id = 55;

        test::waitFor(InvoiceRepository::confirmProduction(sale55));
        test::waitFor(InvoiceRepository::reOpenInvoice(place(7, 5, 55)));
        OrcamentoItem a;
        a.id = 5001;
        a.produtoId = 101;
        OrcamentoItem b;
        b.id = 5002;
        b.produtoId = 301;
        // Passed in the order 5002, 5001, and the body must keep it. Each quantity is the one
        // given beside the item, 1.0 and 2.5, not a quantity held by the item itself.
        test::waitFor(InvoiceRepository::rePrintProduction(place(7, 5, 55), {{{b, std::nullopt}, 1.0}, {{a, std::nullopt}, 2.5}}));
        Pessoa person;
        person.id = 44;
        test::waitFor(InvoiceRepository::updateCustomer(person, 55));

        // confirmarProducao carries the sale id in the query as well as in the body; the other
        // three send it in the body alone.
        QCOMPARE(requests(), (QStringList{QStringLiteral("POST /vendas/venda/55/confirmarProducao?orcamentoId=55"),
                                          QStringLiteral("POST /vendas/venda/55/reabrir"),
                                          QStringLiteral("POST /vendas/venda/55/reimprimirProducao"),
                                          QStringLiteral("POST /vendas/venda/55/alterarCliente")}));
        QCOMPARE(bodyOf("POST", QStringLiteral("/vendas/venda/55/confirmarProducao")), QByteArray(R"({"orcamentoId":55})"));
        QCOMPARE(bodyOf("POST", QStringLiteral("/vendas/venda/55/reabrir")), QByteArray(R"({"orcamentoId":55})"));
        QCOMPARE(bodyOf("POST", QStringLiteral("/vendas/venda/55/reimprimirProducao")),
                 QByteArray(R"({"orcamentoId":55,"listaReimpressao":[)"
                            R"({"orcamentoItemId":5002,"produtoId":301,"quantidadeInformada":1.0},)"
                            R"({"orcamentoItemId":5001,"produtoId":101,"quantidadeInformada":2.5}],)"
                            R"("configuracaoRelatorio":{"impressoraMargemDireita":4,"impressoraMargemEsquerda":0,)"
                            R"("impressoraMargemTopo":1.5}})"));
        QCOMPARE(bodyOf("POST", QStringLiteral("/vendas/venda/55/alterarCliente")),
                 QByteArray(R"({"clienteId":44,"orcamentoId":55})"));
        // Only the reopening can have brought situacao from 2 to 1; the final state shows the
        // office applied it.
        QCOMPARE_JSON(office().state()["vendas"][0]["situacao"], Json(1));
    }

    void deleteItemUnderAuthorisation()
    {
        setSales(Json::array({sale(55, 5, "007", 1)}));
        // The fake needs the item in its state, since the test checks afterwards what became of
        // it.
        office().state()["vendaItens"] = Json::array({Json{{"id", 5001}, {"orcamentoId", 55}, {"valorLiquido", 10.0}}});
        OrcamentoItem item;
        item.id = 5001;
        item.orcamentoId = 55;
        test::waitFor(InvoiceRepository::deleteItem(item));
        const QList<FakeRequest> deletes = office().requestsTo("DELETE", QStringLiteral("/vendas/venda/55/item/5001"));
        QCOMPARE(deletes.size(), 1);
        // The supervisor's permission is obtained first and its token goes out with the DELETE.
        QCOMPARE(deletes[0].queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("lib-CANCITEMVENDA-1")});
        // The item stays in the list and is marked as cancelled.
        QCOMPARE_JSON(office().state()["vendaItens"][0]["cancelado"], Json(true));

        // With the prompt cancelled the DELETE must not leave at all.
        m_prompt->answer.reset();
        office().clearRequests();
        QCOMPARE(failureOf(InvoiceRepository::deleteItem(item)), QStringLiteral("ignore-Operação cancelada"));
        QVERIFY(office().requestsTo("DELETE", QStringLiteral("/vendas/venda/55/item/5001")).isEmpty());
    }

    void transferItemBody()
    {
        // Sale 55 on table 12 is the source; sale 60 on table 3 is where the items go.
        setSales(Json::array({sale(55, 5, "012", 1), sale(60, 5, "003", 1)}));
        office().state()["vendaItens"] = itemsToMove();
        // The two items fill different fields: this one has a paid amount and an observation, the
        // other a discount, and both have a quantidadeSecundaria below their quantity. The golden
        // body thus shows how set and unset fields are written.
        OrcamentoItem a = ItemPromotion::fromJson(Json{{"id", 5001}, {"orcamentoId", 55}, {"produtoId", 101},
                                                      {"descricao", "Feijoada Completa"}, {"quantidade", 2.0},
                                                      {"valorPago", 12.5}, {"quantidadeSecundaria", 1.0},
                                                      {"observacao", "sem sal"}, {"valorUnitario", 54.9}});
        OrcamentoItem b = ItemPromotion::fromJson(Json{{"id", 5002}, {"orcamentoId", 55}, {"produtoId", 301},
                                                      {"descricao", "Refrigerante Lata 350 ml"}, {"quantidade", 3.0},
                                                      {"quantidadeSecundaria", 2.0}, {"valorDesconto", 1.5}});
        test::waitFor(InvoiceRepository::transferItem(place(12, 5, 55), 3, {a, b}));
        QVERIFY(test::matchesGolden(goldenPath("transfer_item.json"),
                                    bodyOf("POST", QStringLiteral("/vendas/venda/55/transferirItensMesa"))));
    }

    // In a run, the request carries the supervisor's tokens; the debug line of the body,
    // written before the request leaves, never does.
    void transferItemInARunLogsNoTokens()
    {
        setSales(Json::array({sale(55, 5, "012", 1), sale(60, 5, "003", 1)}));
        office().state()["vendaItens"] = itemsToMove();
        // Static because a Qt message handler is a plain function pointer, so the lambda cannot
        // capture a local list. It keeps its content between calls and is therefore cleared first.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines << text; });
        RunContext run;
        // In a run the tokens are handed in by the caller through the context.
        run.permissionTokens = QStringList{QStringLiteral("lib-CANCITEMVENDA-9")};
        OrcamentoItem item;
        item.id = 5001;
        item.quantidadeSecundaria = 1;
        test::waitFor(InvoiceRepository::transferItem(place(12, 5, 55), 3, {item}, run));
        // Put back before the first check, because a failing QCOMPARE returns at once and would
        // leave the handler installed for later tests.
        qInstallMessageHandler(previous);
        const QList<FakeRequest> sent = office().requestsTo("POST", QStringLiteral("/vendas/venda/55/transferirItensMesa"));
        QCOMPARE(sent.size(), 1);
        // The request must carry the tokens, otherwise their absence from the log would prove
        // nothing.
        QVERIFY(sent[0].json().contains("tokens"));
        const QStringList logged = lines.filter(QStringLiteral("[transferItem]>> "));
        QCOMPARE(logged.size(), 1);
        // Confirms that the line really holds the body, so the next check does not pass on an
        // empty line.
        QVERIFY(logged[0].contains(QLatin1String("\"mesaOrigemId\":55")));
        QVERIFY(!logged[0].contains(QLatin1String("tokens")) && !logged[0].contains(QLatin1String("lib-")));
    }

    // The PUTs change the sale as the back office has it, not the screen's stale copy.
    void salePuts_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<Json>("expected"); // keys of the PUT body
        // The flag is true as in the office's sale, although the screen's copy says false.
        QTest::newRow("observation") << 0 << Json{{"observacoes", "sem pressa"}, {"clienteSemCadastro", true}};
        // The new flag is the opposite of what the screen shows, false to true; flipping the
        // office's true would have given false. The observation stays as the office has it.
        QTest::newRow("customer mode") << 1 << Json{{"observacoes", "antiga"}, {"clienteSemCadastro", true}};
        // Name, number, district and state are put in capitals while the phone and the street stay
        // as typed. cidadeId is null in the input, so the city comes from the nested cidade, id
        // 3550308.
        QTest::newRow("customer name")
            << 2
            << Json{{"clienteNome", "MARIA"},         {"entregaTelefoneCliente", "(11) 9999"},
                    {"entregaNumero", "12B"},         {"entregaBairro", "JARDIM SÃO PAULO"},
                    {"entregaCidadeId", 3550308},     {"entregaLogradouro", "Rua das acácias"},
                    {"entregaUF", "SP"},              {"clienteSemCadastro", true}};
    }

    void salePuts()
    {
        QFETCH(int, which);
        QFETCH(Json, expected);
        // The server's sale has items now; the screen still holds the empty one.
        setSales(Json::array({sale(55, 5, "007", 1, Json{{"valorLiquido", 86.5}, {"observacoes", "antiga"},
                                                          {"clienteSemCadastro", true}})}));
        // The stale copy differs from the office's sale in net value (0 against 86.5), in the
        // missing observation and in the flag, so the body reveals which of the two was used.
        Orcamento shown = Orcamento::fromJson(sale(55, 5, "007", 1, Json{{"valorLiquido", 0}}));
        shown.clienteSemCadastro = false;
        if (which == 0)
            test::waitFor(InvoiceRepository::updateInvoiceObservation(shown, QStringLiteral("sem pressa")));
        else if (which == 1)
            test::waitFor(InvoiceRepository::toggleCustomerMode(shown));
        else
            test::waitFor(InvoiceRepository::updateCustomerName(
                Json{{"name", "maria"},
                     {"phone", "(11) 9999"},
                     {"numero", "12b"},
                     {"bairro", "Jardim São Paulo"},
                     {"cidadeId", nullptr},
                     {"cidade", {{"id", 3550308}, {"nome", "São Paulo"}}},
                     {"logradouro", "Rua das acácias"},
                     {"uf", "sp"}},
                shown));
        // The fresh read must come before the write, for the PUT sends the whole sale and would
        // overwrite newer values with the screen's.
        QCOMPARE(requests(), (QStringList{QStringLiteral("GET /vendas/venda/55"), QStringLiteral("PUT /vendas/venda/55")}));
        const Json body = office().requestsTo("PUT", QStringLiteral("/vendas/venda/55")).front().json();
        QCOMPARE_JSON(body.value("valorLiquido", Json()), Json(86.5));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(body.value(it.key(), Json()) == it.value(), it.key().c_str());
        // The customer name change is the one that leaves the id out of the body; the path still
        // names the sale.
        QCOMPARE(body.contains("id"), which != 2);
        // The writer's keys, in its order (less "id" for the customer name).
        std::vector<std::string> keys;
        // Collects the keys in the order in which they were sent, so the comparison covers order
        // as well as presence.
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.push_back(it.key());
        std::vector<std::string> writer = Orcamento::jsonKeys();
        // "id" is the first of the writer's keys, so dropping the first entry gives the list
        // expected for the customer name.
        if (which == 2)
            writer.erase(writer.begin());
        QVERIFY(keys == writer);
    }

    // A whole-sale write goes only to a sale that is still there and editable: the re-read
    // sale without an id, or one that another station billed or cancelled, is refused and
    // nothing is sent.
    void salePutsOnASaleGoneOrClosed_data()
    {
        QTest::addColumn<int>("which"); // 0 observation, 1 customer mode, 2 customer name
        QTest::addColumn<Json>("reread");
        QTest::addColumn<QString>("failure");
        const QString gone = QStringLiteral("show-Orçamento não encontrado");
        const QString closed = QStringLiteral("show-Esse orçamento não permite edição");
        // A sale that is complete except for its id, so the missing id is the only reason to
        // refuse it.
        Json noId = sale(55, 5, "007", 1);
        noId.erase("id");
        // Three writers times four states of the re-read sale gives twelve rows; each writer must
        // refuse for itself.
        for (int which = 0; which < 3; ++which) {
            const char *name[] = {"observation", "customer mode", "customer name"};
            QTest::addRow("%s, re-read without id", name[which]) << which << noId << gone;
            QTest::addRow("%s, billed", name[which]) << which << sale(55, 5, "007", 2) << closed;
            QTest::addRow("%s, billed with its note", name[which]) << which << sale(55, 5, "007", 6) << closed;
            QTest::addRow("%s, cancelled", name[which])
                << which << sale(55, 5, "007", 1, Json{{"cancelado", true}}) << closed;
        }
    }

    void salePutsOnASaleGoneOrClosed()
    {
        QFETCH(int, which);
        QFETCH(Json, reread);
        QFETCH(QString, failure);
        setSales(Json::array({sale(55, 5, "007", 1)}));
        // The office's list and the screen both hold an open sale; only this scripted answer to
        // the re-read shows the change made elsewhere.
        office().script("GET", QStringLiteral("/vendas/venda/55"), {.reply = FakeReply::data(Json::array({reread}))});
        const Orcamento shown = Orcamento::fromJson(sale(55, 5, "007", 1));
        QString failed;
        if (which == 0)
            failed = failureOf(InvoiceRepository::updateInvoiceObservation(shown, QStringLiteral("sem gelo")));
        else if (which == 1)
            failed = failureOf(InvoiceRepository::toggleCustomerMode(shown));
        else
            failed = failureOf(InvoiceRepository::updateCustomerName(Json{{"name", "maria"}}, shown));
        QCOMPARE(failed, failure);
        // The re-read is the only request, so no PUT left.
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /vendas/venda/55")});
    }

    void salePutsWithoutASale()
    {
        // Without a sale these calls do nothing: no failure and no request.
        test::waitFor(InvoiceRepository::updateInvoiceObservation(std::nullopt, QStringLiteral("x")));
        test::waitFor(InvoiceRepository::toggleCustomerMode(std::nullopt));
        test::waitFor(InvoiceRepository::updateCustomerName(Json{{"name", "x"}}, std::nullopt));
        QVERIFY(requests().isEmpty());
        // Here there is an id but the office does not know it, so the re-read goes out and finds
        // nothing, which is a failure and not a silent return.
        Orcamento gone;
        gone.id = 99;
        QCOMPARE(failureOf(InvoiceRepository::toggleCustomerMode(gone)), QStringLiteral("show-Orçamento não encontrado"));
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /vendas/venda/99")});
    }

    // ---- fiscal note ----

    void printNote()
    {
        NotaFiscal note;
        note.id = 31;
        const auto [pdf, printed] = test::waitFor(InvoiceRepository::printNfce(note));
        // Read from the Qt resources so the returned bytes can be compared in full; opening is
        // checked first, as an unread file would give empty contents.
        QFile fixture(QStringLiteral(":/fakes/data/nfce.pdf"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // Checked before the pointer-like pdf is dereferenced below.
        QVERIFY(pdf && pdf->startsWith("%PDF-"));
        QCOMPARE(*pdf, fixture.readAll());
        QCOMPARE(printed.id, std::optional<qint64>(31));
        // The margins are all 0 because none were stored in this test.
        QCOMPARE(bodyOf("POST", QStringLiteral("/fiscal/notafiscal/31/imprimirNFeNFCe")),
                 QByteArray(R"({"empresaId":1,"tipoGeracaoRelatorio":1,"configuracao":{"id":1,"tipoGeracaoRelatorio":1},)"
                            R"("impressoraMargemDireita":0,"impressoraMargemEsquerda":0,"impressoraMargemTopo":0})"));

        // A reply that succeeds but holds no document must end in a message for the user, not in
        // an empty PDF.
        office().script("POST", QStringLiteral("/fiscal/notafiscal/31/imprimirNFeNFCe"),
                        {.reply = FakeReply::data(Json::array({Json::object()}))});
        QVERIFY(failureOf(InvoiceRepository::printNfce(note)).startsWith(QLatin1String("show-")));
    }

    void authorizeNote_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");   // empty: success
        QTest::addColumn<qint64>("expectedNote"); // the note's id on success
        QTest::addColumn<bool>("readsAgain");
        // The padded "000045" has to come back as the number 45, as checked at the end of the
        // test.
        const Json note{{"id", 31}, {"orcamentoId", 55}, {"situacao", 2}, {"numero", "000045"}};
        // An explicit success decides, even when an error text comes with it.
        QTest::newRow("success with an error text")
            << FakeReply::data(Json::array({Json{{"success", true}, {"error", "x"}, {"notaFiscal", note}}})) << QString()
            << qint64(31) << false;
        // An error text without a success flag counts as a failure, and the text is shown to the
        // user.
        QTest::newRow("error only") << FakeReply::data(Json::array({Json{{"error", "Rejeição 539"}}}))
                                    << "show-Rejeição 539" << qint64(0) << false;
        // A failure without a text falls back to the general message.
        QTest::newRow("success false") << FakeReply::data(Json::array({Json{{"success", false}}}))
                                       << "show-A emissão fiscal não foi concluída." << qint64(0) << false;
        // The keys are understood with a capital first letter too.
        QTest::newRow("capitalised keys") << FakeReply::data(Json::array({Json{{"Success", false}, {"Error", "Rejeição 204"}}}))
                                          << "show-Rejeição 204" << qint64(0) << false;
        // An empty object names neither success nor error. It is taken as done, and the note is
        // read again by its sale, which gives note 32.
        QTest::newRow("empty element, read again") << FakeReply::data(Json::array({Json::object()})) << QString()
                                                   << qint64(32) << true;
        // The note may also come under "data" instead of "notaFiscal".
        QTest::newRow("note under data") << FakeReply::data(Json::array({Json{{"Success", true}, {"data", note}}}))
                                         << QString() << qint64(31) << false;
        QTest::newRow("500") << FakeReply::json(500, Json{{"message", "m"}}) << "show-m" << qint64(0) << false;
        // A reply that says nothing is no authorisation.
        QTest::newRow("empty list") << FakeReply::data(Json::array()) << "show-A emissão fiscal não foi concluída."
                                    << qint64(0) << false;
        QTest::newRow("first element a text") << FakeReply::data(Json::array({"ok"}))
                                              << "show-A emissão fiscal não foi concluída." << qint64(0) << false;
        // The success flag sits one list too deep. The first element itself must be an object, so
        // this does not count as an authorisation.
        QTest::newRow("first element a list") << FakeReply::data(Json::array({Json::array({Json{{"success", true}}})}))
                                              << "show-A emissão fiscal não foi concluída." << qint64(0) << false;
    }

    void authorizeNote()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        QFETCH(qint64, expectedNote);
        QFETCH(bool, readsAgain);
        // The stored note is 32 while the request is for 31, so the id of the result tells whether
        // it came from the reply or from reading again.
        office().state()["notasFiscais"] = Json::array({Json{{"id", 32}, {"orcamentoId", 55}, {"situacao", 2}}});
        office().script("POST", QStringLiteral("/fiscal/notafiscal/31/autorizar"), {.reply = reply});
        NotaFiscal note;
        note.id = 31;
        // The second read looks the note up by its sale, so the note passed in needs this id.
        note.orcamentoId = 55;
        // The failure rows end here; what follows applies only to an authorised note.
        if (!failure.isEmpty()) {
            QCOMPARE(failureOf(InvoiceRepository::authorizeNfce(note)), failure);
            return;
        }
        const std::optional<NotaFiscal> authorised = test::waitFor(InvoiceRepository::authorizeNfce(note));
        QVERIFY(authorised);
        QCOMPARE(authorised->id, std::optional<qint64>(expectedNote));
        // Reading again is expected only for the empty element; when the reply holds the note, the
        // extra request would be wasted.
        QCOMPARE(requests().contains(QStringLiteral("GET /fiscal/notafiscal?OrcamentoId=55")), readsAgain);
        if (!readsAgain)
            QCOMPARE_JSON(authorised->numero.value_or(Json()), Json(45));
    }
};

QTEST_MAIN(TestInvoiceRepository)
#include "tst_invoice_repository.moc"
