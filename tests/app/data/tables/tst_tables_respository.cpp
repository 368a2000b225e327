/*
 * Exercises loading, finding, opening, closing and counting tables against a fake back office,
 * comparing exact request lines and bodies with the resulting models. Each test signs in afresh,
 * empties the fake's sales and clears the log, then sets up just the sales it needs. Lists of
 * models are turned into one line of text, so a whole floor is compared at once. Current tables
 * are read in pages and laid over a stored table count, whereas closed tables become one model per
 * sale. The later tests cover a missing company, a server failure and copying a model.
 */
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/values/format_error.h"
#include "app/data/tables/tables_controller.h"
#include "app/data/tables/tables_respository.h"
#include "support/signed_in_station.h"

#include "support/open_sales.h"

#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

Q_DECLARE_METATYPE(Json)

namespace {

// Builds an open sale of type 5. Fields in extra replace the defaults, so {"tipoPedido", 2} makes
// a counter sale, and kAbsent leaves a field out.
Json openSale(qint64 id, const Json &numeroMesa, Json extra = Json::object())
{
    return test::openSaleOfType(5, id, numeroMesa, std::move(extra));
}

using test::kAbsent;

using test::sales;

// Gives the number of places followed by those that are not simply free: "10 tables; 7:busy#4 t5
// 4.5" is ten places, with table 7 busy on sale 4, type 5, total 4.5. A dash stands for a missing
// type or total.
QString describe(const std::vector<TableModel> &tables)
{
    return test::describeModels(tables, QStringLiteral("tables"), 5);
}

using test::failureOf;

// A counter place has number 0 and type 2. It is marked busy even without a sale, so closing has
// to look at the sale and not at the status.
TableModel counterModel(std::optional<qint64> saleId)
{
    std::optional<Orcamento> sale;
    if (saleId)
        sale = Orcamento{.id = *saleId, .tipoPedido = 2};
    return TableModel(sale, TableStatus::busy, 0, 2);
}

const QString kCompanyMissing = QStringLiteral("show-Selecione uma empresa autorizada para operar.");

} // namespace

class TestTablesRespository : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Each request as "METHOD path?query", the query exactly as it came on the wire.
    QStringList requests() const { return m_station->wireLog(); }

    // Returns a marker such as "<2 requests>" when there is not exactly one request. QCOMPARE
    // can't be used in a function that returns a value, so the marker makes the caller's
    // comparison fail and show the count.
    QByteArray onlyBody()
    {
        if (office().requests().size() != 1)
            return "<" + QByteArray::number(office().requests().size()) + " requests>";
        return office().requests().front().body;
    }

private Q_SLOTS:
    // The fake's own sales are removed so that each expected list depends on the test's data
    // alone. Clearing the log comes last, because signing in sends requests too.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        office().state()["vendas"] = Json::array();
        office().clearRequests();
    }
    void cleanup() { m_station.reset(); }

    void currentTables_data()
    {
        QTest::addColumn<Json>("totalTables"); // discarded: not stored
        QTest::addColumn<Json>("sales");
        QTest::addColumn<QStringList>("expectedRequests");
        QTest::addColumn<QString>("expected");

        // Builds one expected page request: page(30, 30) ends in Top=30&Skip=30&EmpresaId=1. Top
        // is the table count and Skip the number of sales already asked for.
        const auto page = [](int top, int skip) {
            return QStringLiteral("GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=%1&Skip=%2&EmpresaId=1")
                .arg(top)
                .arg(skip);
        };

        // With no stored count the floor falls back to 30 tables, which is also the page size.
        QTest::newRow("count missing, empty reply") << kAbsent << Json::array() << QStringList{page(30, 0)}
                                                    << "30 tables";
        // A count of 0 still sends one request, with Top=0, and no sale can be placed.
        QTest::newRow("count 0") << Json(0) << sales(openSale(1, "001")) << QStringList{page(0, 0)}
                                 << "0 tables";
        // "007" is read as table 7. One sale on a page of ten is a short page, so no second page
        // is asked for.
        QTest::newRow("leading zeros") << Json(10) << sales(openSale(4, "007")) << QStringList{page(10, 0)}
                                       << "10 tables; 7:busy#4 t5 4.5";
        // Four sales that fit no table: 31 is past 30, one has no number, "7a" is not a number and
        // 0 is below the first table. They are skipped without failing the load.
        QTest::newRow("past the count, absent, not a number")
            << Json(30) << sales(openSale(1, "031"), openSale(2, kAbsent), openSale(3, "7a"), openSale(4, "0"))
            << QStringList{page(30, 0)} << "30 tables";
        // "5" and "005" are the same table. Sales arrive by ascending id, so 11 replaces 10.
        QTest::newRow("two sales on one table: the later wins")
            << Json(6) << sales(openSale(10, "5"), openSale(11, "005")) << QStringList{page(6, 0)}
            << "6 tables; 5:busy#11 t5 11.5";
        // A situacaoBloqueio of 2 shows as closing; 1, 3 and a missing value show as busy. Four
        // sales fill the page of four, hence the second request at Skip=4.
        QTest::newRow("lock states")
            << Json(4)
            << sales(openSale(1, "1", {{"situacaoBloqueio", 2}}), openSale(2, "2", {{"situacaoBloqueio", 1}}),
                           openSale(3, "3", {{"situacaoBloqueio", kAbsent}}), openSale(4, "4", {{"situacaoBloqueio", 3}}))
            << QStringList{page(4, 0), page(4, 4)}
            << "4 tables; 1:closing#1 t5 1.5; 2:busy#2 t5 2.5; 3:busy#3 t5 3.5; 4:busy#4 t5 4.5";
        // A sale without valorLiquido has no total, shown as a dash and not as zero.
        QTest::newRow("type and total come from the sale")
            << Json(3) << sales(openSale(1, "2", {{"tipoPedido", 5}, {"valorLiquido", kAbsent}}))
            << QStringList{page(3, 0)} << "3 tables; 2:busy#1 t5 -";

        // More open table sales than tables: the oldest two sit on numbers past the count, so
        // the first page is full and the newest two (tables 29 and 30) come on the second.
        Json many = sales(openSale(1, "031"), openSale(2, "045"));
        // Sales 1 and 2 plus ids 3 to 30 make exactly 30, a full first page. Ids 31 and 32 are
        // left for the second, which is short and ends the paging.
        for (int table = 1; table <= 28; ++table)
            many.push_back(openSale(2 + table, QString::number(table).toStdString()));
        many.push_back(openSale(31, "029"));
        many.push_back(openSale(32, "030"));
        QString busy = QStringLiteral("30 tables");
        for (int table = 1; table <= 30; ++table) {
            const int id = table + 2; // tables 1..28 from id 3, then 29 and 30 as ids 31 and 32
            busy += QStringLiteral("; %1:busy#%2 t5 %3").arg(table).arg(id).arg(id + 0.5);
        }
        QTest::newRow("more sales than tables") << Json(30) << many << QStringList{page(30, 0), page(30, 30)} << busy;

        // A full page whose sale is the only one: the next page comes back empty.
        QTest::newRow("exactly full") << Json(1) << sales(openSale(9, "1"))
                                      << QStringList{page(1, 0), page(1, 1)} << "1 tables; 1:busy#9 t5 9.5";
    }
    void currentTables()
    {
        QFETCH(Json, totalTables);
        QFETCH(Json, sales);
        QFETCH(QStringList, expectedRequests);
        QFETCH(QString, expected);
        // A discarded value means the key is left unwritten, which is how the row without a count
        // differs from a count of 0.
        if (!totalTables.is_discarded())
            test::waitFor(Memory1::write(Keys::totalTables, totalTables));
        office().state()["vendas"] = sales;

        const std::vector<TableModel> tables = test::waitFor(TablesController::fetchTables());
        QCOMPARE(requests(), expectedRequests);
        QCOMPARE(describe(tables), expected);
        // Places are numbered from 1 without gaps, so table n sits at index n - 1 whatever the
        // sales were.
        for (std::size_t i = 0; i < tables.size(); ++i)
            QCOMPARE(tables[i].number(), int(i) + 1);
    }

    // A server that ignores Skip answers every page with the same sales: the second page
    // brings nothing new and the paging stops there.
    void currentTablesStopWhenAPageBringsNothingNew()
    {
        office().addRoute("GET", QStringLiteral("/v2/vendas/venda"), [](const FakeRequest &) {
            return FakeReply::data(sales(openSale(1, "1"), openSale(2, "2")));
        });
        // Two sales fill a page of two, so the short-page stop doesn't apply and the repeated ids
        // have to end the paging.
        const std::vector<TableModel> tables = test::waitFor(TablesRespository::getCurrentTables(2));
        QCOMPARE(requests().size(), 2);
        QCOMPARE(describe(tables), QStringLiteral("2 tables; 1:busy#1 t5 1.5; 2:busy#2 t5 2.5"));
    }

    // A server that keeps making up new sales is asked at most the page limit's times.
    void currentTablesStopAtThePageLimit()
    {
        // The route holds a reference to this local, so it must not be called after the test
        // returns; cleanup() then drops the station along with the route.
        qint64 next = 0;
        office().addRoute("GET", QStringLiteral("/v2/vendas/venda"), [&next](const FakeRequest &) {
            Json page = Json::array();
            for (int i = 0; i < 3; ++i) {
                ++next;
                // Every sale sits on table 9, past the count of 3, so the pages are full and new
                // yet fill no table.
                page.push_back(openSale(next, "9"));
            }
            return FakeReply::data(page);
        });
        const std::vector<TableModel> tables = test::waitFor(TablesRespository::getCurrentTables(3));
        QCOMPARE(requests().size(), TablesRespository::kMaxCurrentTablePages);
        // Skip=57 is the last page: 19 pages of three came before it, which makes 20 requests. A
        // different page limit changes this number to (limit - 1) * 3.
        QCOMPARE(requests().last(),
                 QStringLiteral("GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=3&Skip=57&EmpresaId=1"));
        QCOMPARE(describe(tables), QStringLiteral("3 tables"));
    }

    void totalTablesStoredAsText()
    {
        // The stored count must be a whole number. Text is not converted, and 30.0 is refused as
        // well although its value is whole; both fail before a request is sent.
        test::waitFor(Memory1::write(Keys::totalTables, Json("30")));
        QCOMPARE(failureOf(TablesController::fetchTables()), QStringLiteral("type:totalTables"));
        test::waitFor(Memory1::write(Keys::totalTables, Json(30.0)));
        QCOMPARE(failureOf(TablesController::fetchTables()), QStringLiteral("type:totalTables"));
        QCOMPARE(requests(), QStringList());
    }

    void findTable_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<QString>("expectedQuery");
        QTest::addColumn<QString>("expected");
        const Json none = Json::array();
        QTest::newRow("free") << "12" << none << "NumeroMesa=12&Situacao=1&TipoPedido=5&EmpresaId=1"
                              << "12:open t5 -";
        // A place found by lookup carries the sale but no type or total of its own, hence the two
        // dashes, even though the sale has type 5. The fake matches 12 with the stored "012".
        QTest::newRow("busy") << "12" << sales(openSale(40, "012"))
                              << "NumeroMesa=12&Situacao=1&TipoPedido=5&EmpresaId=1" << "12:busy#40 t- -";
        QTest::newRow("closing") << "12" << sales(openSale(41, "12", {{"situacaoBloqueio", 2}}))
                                 << "NumeroMesa=12&Situacao=1&TipoPedido=5&EmpresaId=1" << "12:closing#41 t- -";
        // The query keeps the text as typed, 007, while the model's number becomes 7.
        QTest::newRow("zero-filled text") << "007" << sales(openSale(42, "7"))
                                          << "NumeroMesa=007&Situacao=1&TipoPedido=5&EmpresaId=1" << "7:busy#42 t- -";
        // Text that is not a number is still sent, and the result is a free place with number 0.
        QTest::newRow("not a number") << "7a" << none << "NumeroMesa=7a&Situacao=1&TipoPedido=5&EmpresaId=1"
                                      << "0:open t5 -";
        // The & and = are encoded, so the typed text can't add a second EmpresaId to the query.
        QTest::newRow("typed text is one query value") << "7&EmpresaId=2" << none
                                                       << "NumeroMesa=7%26EmpresaId%3D2&Situacao=1&TipoPedido=5&EmpresaId=1"
                                                       << "0:open t5 -";
    }
    void findTable()
    {
        QFETCH(QString, number);
        QFETCH(Json, sales);
        QFETCH(QString, expectedQuery);
        QFETCH(QString, expected);
        office().state()["vendas"] = sales;
        const TableModel table = test::waitFor(TablesRespository::findTable(number));
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /vendas/venda?") + expectedQuery});
        // Drops the leading count and keeps the place: "1 tables; 12:busy#40 t- -" becomes
        // "12:busy#40 t- -". describe() leaves a free place of type 5 out, so empty text means
        // exactly that and is rebuilt from the number.
        QString text = describe({table}).section(QStringLiteral("; "), 1);
        if (text.isEmpty())
            text = QStringLiteral("%1:open t5 -").arg(table.number());
        QCOMPARE(text, expected);
        QVERIFY(!table.total());
    }

    void openTableBody_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // The path takes the plain number and the body the text filled to three digits: 7 gives
        // /mobile/7 and "007". A longer number such as 1234 is not cut.
        QTest::newRow("table 7") << 7 << "/mobile/7/solicitarReabertura"
                                 << QByteArray(R"({"numeroMesa":"007","tipoPedido":5,"empresaId":1})");
        QTest::newRow("table 1234") << 1234 << "/mobile/1234/solicitarReabertura"
                                    << QByteArray(R"({"numeroMesa":"1234","tipoPedido":5,"empresaId":1})");
    }
    void openTableBody()
    {
        QFETCH(int, number);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // The sale starts with lock state 2, closing, so the change to 1 checked at the end can
        // only come from the reopening.
        office().state()["vendas"] = sales(
            openSale(50, QString::number(number).rightJustified(3, QLatin1Char('0')).toStdString(),
                     {{"situacaoBloqueio", 2}}));
        const TableModel table(Orcamento{.id = 50}, TableStatus::closing, number, 5);
        test::waitFor(TablesRespository::openTable(table));
        QCOMPARE(requests(), QStringList{QStringLiteral("POST ") + path});
        QCOMPARE(onlyBody(), body);
        QVERIFY(office().state()["vendas"][0]["situacaoBloqueio"] == Json(1));
    }

    void closeTableBody()
    {
        office().state()["vendas"] = sales(openSale(51, "007"));
        // Closing a table asks for the closing and sets lock state 2; the sale itself is not
        // confirmed here, unlike a counter sale.
        test::waitFor(TablesRespository::closeTable(TableModel(Orcamento{.id = 51}, TableStatus::busy, 7, 5)));
        QCOMPARE(requests(), QStringList{QStringLiteral("POST /mobile/7/solicitarFechamento")});
        QCOMPARE(onlyBody(), QByteArray(R"({"incluirTaxaServico":true,"tipoPedido":5,"numeroMesa":"007","empresaId":1})"));
        QVERIFY(office().state()["vendas"][0]["situacaoBloqueio"] == Json(2));

        // The reopening of the same table undoes it.
        office().clearRequests();
        test::waitFor(TablesRespository::openTable(TableModel(Orcamento{.id = 51}, TableStatus::closing, 7, 5)));
        QVERIFY(office().state()["vendas"][0]["situacaoBloqueio"] == Json(1));
    }

    void closeCounterSale()
    {
        office().state()["vendas"] = sales(openSale(812, kAbsent, {{"tipoPedido", 2}}));
        // The stored employee id is what the confirmation sends as vendedorId, so 7 here must
        // reappear in the body.
        test::waitFor(Memory1::write(Keys::employeeId, Json(7)));
        // Type 2 sends closeTable() to the confirmation route, addressed by sale id 812 and not by
        // a table number.
        test::waitFor(TablesRespository::closeTable(counterModel(812)));
        QCOMPARE(requests(), QStringList{QStringLiteral("POST /vendas/venda/812/confirmar")});
        QCOMPARE(onlyBody(),
                 QByteArray(R"({"orcamentoId":812,"vendedorId":7,"empresaId":1,"planoPagamentoId":1,"tituloId":1})"));
        QVERIFY(office().state()["vendas"][0]["confirmada"] == Json(true));
    }

    void closeCounterWithoutSale()
    {
        // With no sale to confirm, closing logs this line and completes normally. The message is
        // registered first because it is logged during the call.
        QTest::ignoreMessage(QtDebugMsg, "[closeTable]>> cant confirm null invoice");
        test::waitFor(TablesRespository::closeTable(counterModel(std::nullopt)));
        QCOMPARE(requests(), QStringList());
    }

    void closedTables_data()
    {
        QTest::addColumn<Json>("filter"); // {"id", "DataInicial", "DataFinal"} as given
        QTest::addColumn<Json>("paging"); // {"page", "pageSize", "tableNumber", "offset"}
        QTest::addColumn<QString>("expectedQuery");
        const QString head = QStringLiteral("Situacao=2&Situacao=6&TipoPedido=5&EmpresaId=1&Sort=id:asc");
        // Pages count from zero: page 2 of 20 skips 2 * 20 = 40 sales.
        QTest::newRow("page 2 of 20") << Json::object() << Json{{"page", 2}, {"pageSize", 20}}
                                      << head + "&Top=20&Skip=40";
        // Without a page size there is no Top, and Skip stays 0 whatever the page.
        QTest::newRow("no page size") << Json::object() << Json{{"page", 3}} << head + "&Skip=0";
        // Skip is 1 * 10 = 10; the offset of 99 has no effect.
        QTest::newRow("offset ignored") << Json::object() << Json{{"page", 1}, {"pageSize", 10}, {"offset", 99}}
                                        << head + "&Top=10&Skip=10";
        // Both name a table, but NumeroMesa is sent once, with the filter's 9 and not the page's
        // 4.
        QTest::newRow("filter id wins") << Json{{"id", "9"}} << Json{{"tableNumber", "4"}}
                                        << head + "&Skip=0&NumeroMesa=9";
        QTest::newRow("table number") << Json::object() << Json{{"tableNumber", "4"}} << head + "&Skip=0&NumeroMesa=4";
        // Only the date part is sent, so the times 18:30:00 and 23:59:59 are dropped.
        QTest::newRow("dates") << Json{{"DataInicial", "2026-12-01T18:30:00"}, {"DataFinal", "2026-12-17T23:59:59"}}
                               << Json::object() << head + "&Skip=0&DataInicial=2026-12-01&DataFinal=2026-12-17";
        QTest::newRow("typed number is one value") << Json{{"id", "9&Situacao=1"}} << Json::object()
                                                   << head + "&Skip=0&NumeroMesa=9%26Situacao%3D1";
        // In a query a bare + is read as a blank, so a typed plus must become %2B to survive.
        QTest::newRow("a blank as +, a + encoded") << Json{{"id", "9 +1"}} << Json::object()
                                                  << head + "&Skip=0&NumeroMesa=9+%2B1";
    }
    void closedTables()
    {
        QFETCH(Json, filter);
        QFETCH(Json, paging);
        QFETCH(QString, expectedQuery);
        // A key missing from the row gives an empty optional, so the field stays unset instead of
        // being sent as empty text or zero.
        const auto text = [](const Json &map, const char *key) -> std::optional<QString> {
            if (!map.contains(key))
                return std::nullopt;
            return QString::fromStdString(map[key].get<std::string>());
        };
        const auto number = [](const Json &map, const char *key) -> std::optional<int> {
            if (!map.contains(key))
                return std::nullopt;
            return map[key].get<int>();
        };
        HistoryFilter historyFilter;
        historyFilter.id = text(filter, "id");
        if (const auto from = text(filter, "DataInicial"))
            historyFilter.dataInicial = QDateTime::fromString(*from, Qt::ISODate);
        if (const auto to = text(filter, "DataFinal"))
            historyFilter.dataFinal = QDateTime::fromString(*to, Qt::ISODate);
        HistoryPage page{.page = number(paging, "page"),
                         .pageSize = number(paging, "pageSize"),
                         .tableNumber = text(paging, "tableNumber"),
                         .offset = number(paging, "offset")};

        test::waitFor(TablesRespository::getClosedTables(historyFilter, page));
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /v2/vendas/venda?") + expectedQuery});
    }

    void closedTablesModels()
    {
        // Sale 63 is still open and must be left out. Sale 60 keeps a closing lock yet shows as
        // closed, and sale 61 has no number and becomes place 0.
        office().state()["vendas"] = sales(
            openSale(60, "003", {{"situacao", 2}, {"situacaoBloqueio", 2}}),
            openSale(61, kAbsent, {{"situacao", 6}, {"tipoPedido", 5}}),
            openSale(62, "014", {{"situacao", 6}}),
            openSale(63, "015", {{"situacao", 1}}));
        const std::vector<TableModel> tables = test::waitFor(TablesRespository::getClosedTables({}, {}));
        QStringList seen;
        // invoice() is read without a check because each of these models is built from a sale. The
        // status indexes the name table, so both must keep the same order.
        for (const TableModel &table : tables)
            seen << QStringLiteral("%1:%2#%3 t%4 %5")
                        .arg(table.number())
                        .arg(QString::fromLatin1(EnumNames<TableStatus>::members[int(table.status())].data()))
                        .arg(table.invoice()->id.value_or(-1))
                        .arg(table.invoiceType().value_or(-1))
                        .arg(table.total().value_or(-1));
        QCOMPARE(seen, (QStringList{"3:closed#60 t5 60.5", "0:closed#61 t5 61.5", "14:closed#62 t5 62.5"}));
    }

    void closedTableWithJunkNumberFailsTheLoad()
    {
        // One unreadable number fails the whole load, even though sale 70 is fine; the current
        // tables skip such a sale instead.
        office().state()["vendas"] = sales(openSale(70, "003", {{"situacao", 2}}),
                                                 openSale(71, "7a", {{"situacao", 2}}));
        QCOMPARE(failureOf(TablesRespository::getClosedTables({}, {})),
                 QStringLiteral("format:Número de mesa inválido: 7a"));
    }

    void openTablesNumber()
    {
        // Open sales are counted without reading their table numbers, so 31 and "7a" count too.
        // Sale 83 is closed, which leaves 3.
        office().state()["vendas"] = sales(openSale(80, "1"), openSale(81, "31"), openSale(82, "7a"),
                                                 openSale(83, "2", {{"situacao", 2}}));
        QCOMPARE(test::waitFor(TablesRespository::getOpenTablesNumber()), 3);
        QCOMPARE(requests(),
                 QStringList{QStringLiteral("GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Top=10000&EmpresaId=1")});
    }

    // Without a selected company nothing is sent; a counter model without a sale sends
    // nothing anyway and completes.
    void noCompanySendsNothing()
    {
        // Signing in selected a company, so it has to be taken away before the calls below.
        globalNotifier().selectCompany(std::nullopt);
        const TableModel table(Orcamento{.id = 5}, TableStatus::busy, 5, 5);
        QCOMPARE(failureOf(TablesController::fetchTables()), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::getCurrentTables(30)), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::findTable(QStringLiteral("5"))), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::getOpenTablesNumber()), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::openTable(table)), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::closeTable(table)), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::closeTable(counterModel(812))), kCompanyMissing);
        QCOMPARE(failureOf(TablesRespository::getClosedTables({}, {})), kCompanyMissing);
        // The missing sale is noticed before the missing company, so this call completes where the
        // same close with sale 812 fails.
        QTest::ignoreMessage(QtDebugMsg, "[closeTable]>> cant confirm null invoice");
        QCOMPARE(failureOf(TablesRespository::closeTable(counterModel(std::nullopt))), QStringLiteral("<no failure>"));
        QCOMPARE(requests(), QStringList());
    }

    void serverFailureReachesTheCaller()
    {
        // The first page already fails, and the server's message reaches the caller instead of a
        // floor of free tables.
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        {.reply = FakeReply::json(500, Json{{"message", "Falha no banco"}})});
        QCOMPARE(failureOf(TablesRespository::getCurrentTables(5)), QStringLiteral("map:Falha no banco"));
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const TableModel busy(Orcamento{.id = 90}, TableStatus::busy, 9, 5, 12.5);
        // An empty first argument means keep the sale, so copyWith() called this way can't remove
        // it. Fields not named in the second argument keep their values too.
        const TableModel closing = busy.copyWith(std::nullopt, {.status = TableStatus::closing});
        QCOMPARE(closing.invoice()->id, std::optional<qint64>(90));
        QCOMPARE(closing.status(), TableStatus::closing);
        QCOMPARE(closing.number(), 9);
        QCOMPARE(closing.invoiceType(), std::optional<int>(5));
        QCOMPARE(closing.total(), std::optional<double>(12.5));

        // The original is const and still holds sale 90, so number 9 and status busy here come
        // from it and not from the first copy.
        const TableModel replaced = busy.copyWith(Orcamento{.id = 91}, {.invoiceType = 4, .total = 3.0});
        QCOMPARE(replaced.invoice()->id, std::optional<qint64>(91));
        QCOMPARE(replaced.status(), TableStatus::busy);
        QCOMPARE(replaced.invoiceType(), std::optional<int>(4));
        QCOMPARE(replaced.total(), std::optional<double>(3.0));
        QCOMPARE(replaced.number(), 9);
    }
};

QTEST_MAIN(TestTablesRespository)
#include "tst_tables_respository.moc"
