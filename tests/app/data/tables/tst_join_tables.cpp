/*
 * Joins tables or cards through the tables repository and checks the prompt shown, the requests in
 * their order and the sales left in the fake back office. Each test starts with two open sales,
 * one item on each, and a supervisor who accepts. For a free destination the path is
 * authorisation, lookup, cash movement, opening a sale and then the join; a busy destination goes
 * from authorisation straight to the join. The failure tests stop that path at different steps and
 * check what has been sent or kept by then.
 */
#include "app/core/store/memory1.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/tables/tables_respository.h"
#include "support/signed_in_station.h"

#include "support/json_text.h"
#include "support/open_sales.h"
#include "support/prompt_answers.h"

#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

Q_DECLARE_METATYPE(Json)

namespace {

// Every sale made here has vendedorId 10, the same number the expected requests carry as
// FuncionarioId and usuarioId.
Json openSale(int orderType, qint64 id, const char *numeroMesa)
{
    return test::openSaleOfType(orderType, id, numeroMesa, {{"vendedorId", 10}});
}

// The total is derived from the id, so sale 803 shows 803.5 and no two sales share a total. The id
// should be one present in the fake's state when the join has to move its items.
TableModel busy(int number, qint64 saleId, int orderType = 5)
{
    return TableModel(Orcamento{.id = saleId, .tipoPedido = orderType}, TableStatus::busy, number, orderType,
                      double(saleId) + 0.5);
}

// A place with no sale and status open, which is what makes joinTables() look the destination up
// first.
TableModel freePlace(int number, int orderType = 5)
{
    return TableModel(std::nullopt, TableStatus::open, number, orderType);
}

// The body as sent, without the supervisor's tokens the run adds.
Json withoutTokens(const FakeRequest &request)
{
    // Erasing by key works on objects only, so another kind of body is returned unchanged and the
    // comparison shows it.
    Json body = request.json();
    if (body.is_object())
        body.erase("tokens");
    return body;
}

// Gives an empty list when the body is no object or has no token array, so a missing token appears
// as a mismatch. The object test comes first because value() throws on other kinds of Json.
QStringList tokensOf(const FakeRequest &request)
{
    QStringList tokens;
    const Json body = request.json();
    if (body.is_object() && body.value("tokens", Json()).is_array()) {
        for (const Json &token : body["tokens"])
            tokens << QString::fromStdString(token.get<std::string>());
    }
    return tokens;
}

} // namespace

class TestJoinTables : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // The sale requests, without the authorisation's own reads and validation.
    QStringList requests() const { return m_station->wireLog(test::SignInStation::Requests::withoutAuthorization); }

    // Points into the fake's live state, so the pointer must not be kept across a change to the
    // list of sales. It is null for an unknown id, and a sale without an id matches none.
    const Json *saleOf(qint64 id)
    {
        for (const Json &sale : office().state()["vendas"]) {
            if (sale.value("id", Json()) == id)
                return &sale;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { AccessRepository::installServerAuthorizer(); }

    // The sales are put in place after signing in, and the requests are cleared last, so the log
    // starts with the join.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInAtOpenDrawer();
        office().state()["vendas"] = test::sales(openSale(5, 803, "003"), openSale(5, 804, "004"));
        office().state()["vendaItens"] = Json::array({Json{{"id", 5001}, {"orcamentoId", 803}, {"produtoId", 101}},
                                                      Json{{"id", 5002}, {"orcamentoId", 804}, {"produtoId", 102}}});
        // The notifier is reached through a free function and outlives the station, so a previous
        // test's state has to be cleared by hand.
        generalInvoiceNotifier().clearState();
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("juntar")});
        office().clearRequests();
    }

    void cleanup()
    {
        m_prompt.reset();
        generalInvoiceNotifier().clearState();
        m_station.reset();
    }

    // Tables 3 and 4 onto table 5: a destination shown free is looked up and opened only
    // when nothing is open on it; a busy one is joined as it is.
    void joinOntoTable5_data()
    {
        QTest::addColumn<bool>("shownFree");
        QTest::addColumn<bool>("openedElsewhere"); // another station opened table 5 meanwhile
        QTest::addColumn<QStringList>("expectedRequests");
        QTest::addColumn<qint64>("destinationSale");

        const QString lookup = QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=5&Situacao=1");
        const QString movement =
            QStringLiteral("GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=10&ContaCorrenteId=3");
        // Both writes carry the supervisor's token, in the query and in the body.
        const QString join = QStringLiteral("POST /vendas/venda/juncaoPedido?Tokens=lib-CANCITEMVENDA-1");
        const QString open = QStringLiteral("POST /vendas/venda?Tokens=lib-CANCITEMVENDA-1");
        // The fake gives the sale it creates the id 900; failedJoinKeepsTheOpenedSale() relies on
        // the same number.
        QTest::newRow("free table 5") << true << false << QStringList{lookup, movement, open, join}
                                      << qint64(900);
        QTest::newRow("shown free, opened by another station")
            << true << true << QStringList{lookup, join} << qint64(850);
        // The second flag is true here just to put sale 850 in the back office, since a busy
        // destination needs an existing sale to receive the items.
        QTest::newRow("busy table 5") << false << true << QStringList{join} << qint64(850);
    }
    void joinOntoTable5()
    {
        QFETCH(bool, shownFree);
        QFETCH(bool, openedElsewhere);
        QFETCH(QStringList, expectedRequests);
        QFETCH(qint64, destinationSale);
        // The sale is added to the back office while a place shown free keeps its outdated model,
        // so only the lookup can discover 850.
        if (openedElsewhere)
            office().state()["vendas"].push_back(openSale(5, 850, "005"));
        const TableModel destination = shownFree ? freePlace(5) : busy(5, 850);

        test::waitFor(TablesRespository::joinTables(destination, {busy(3, 803), busy(4, 804)}));

        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Juntar mesas e transferir os itens para a mesa 5")});
        QCOMPARE(requests(), expectedRequests);
        const QList<FakeRequest> joins = office().requestsTo("POST", QStringLiteral("/vendas/venda/juncaoPedido"));
        // The text comparison fixes the key order and keeps the origins in the order given. Tokens
        // are taken out here and checked separately.
        QCOMPARE(QString::fromStdString(withoutTokens(joins.front()).dump()),
                 QStringLiteral(R"({"tipoPedido":5,"mesaDestino":5,"mesasOrigem":[3,4],"empresaId":1,"usuarioId":10})"));
        QCOMPARE(tokensOf(joins.front()), QStringList{QStringLiteral("lib-CANCITEMVENDA-1")});
        const QList<FakeRequest> opened = office().requestsTo("POST", QStringLiteral("/vendas/venda"));
        // Runs for the first row alone, as the others open nothing. The new sale carries the
        // zero-filled text "005", while the join sends the plain number 5.
        for (const FakeRequest &request : opened) {
            QCOMPARE_JSON(request.json().value("numeroMesa", Json()), Json("005"));
            QCOMPARE(tokensOf(request), QStringList{QStringLiteral("lib-CANCITEMVENDA-1")});
        }

        // One open sale on table 5, holding both origins' items; the origins are free.
        int openOn5 = 0;
        for (const Json &sale : office().state()["vendas"])
            openOn5 += sale.value("situacao", Json()) == 1 && sale.value("numeroMesa", Json()) == "005" ? 1 : 0;
        QCOMPARE(openOn5, 1);
        // The items began on sales 803 and 804, so finding the destination's id on both proves
        // that each origin was moved.
        for (const Json &item : office().state()["vendaItens"])
            QCOMPARE_JSON(item.value("orcamentoId", Json()), Json(destinationSale));
        // The origin sales remain in the list with situacao 3; they are not deleted.
        QCOMPARE_JSON(saleOf(803)->value("situacao", Json()), Json(3));
        QCOMPARE_JSON(saleOf(804)->value("situacao", Json()), Json(3));
    }

    // Cards travel as plain numbers too, with their own order type.
    void joinCards()
    {
        // Replaces the table sales from init(). The stored texts "012" and "021" must travel as 12
        // and 21.
        office().state()["vendas"] = test::sales(openSale(4, 811, "012"), openSale(4, 812, "021"));
        test::waitFor(TablesRespository::joinTables(busy(21, 812, 4), {busy(12, 811, 4)}));
        const QList<FakeRequest> joins = office().requestsTo("POST", QStringLiteral("/vendas/venda/juncaoPedido"));
        QCOMPARE(joins.size(), 1);
        QCOMPARE(QString::fromStdString(withoutTokens(joins.front()).dump()),
                 QStringLiteral(R"({"tipoPedido":4,"mesaDestino":21,"mesasOrigem":[12],"empresaId":1,"usuarioId":10})"));
    }

    void refusalSendsNothing()
    {
        // Without an answer the join ends before the lookup, although the destination is free and
        // would otherwise need one.
        m_prompt->answer.reset();
        QCOMPARE(test::failureOf(TablesRespository::joinTables(freePlace(5), {busy(3, 803)})),
                 QStringLiteral("ignore-Operação cancelada"));
        QCOMPARE(requests(), QStringList());
    }

    // A refused join leaves the sale just opened for the free destination where it is.
    void failedJoinKeepsTheOpenedSale()
    {
        office().script("POST", QStringLiteral("/vendas/venda/juncaoPedido"),
                        {.reply = FakeReply::json(400, Json{{"message", "Mesa de origem em fechamento"}})});
        QCOMPARE(test::failureOf(TablesRespository::joinTables(freePlace(5), {busy(3, 803)})),
                 QStringLiteral("map:Mesa de origem em fechamento"));
        // Sale 900 was opened before the join was refused and is not rolled back, while origin 803
        // is still open with situacao 1.
        QVERIFY(saleOf(900));
        QCOMPARE_JSON(saleOf(803)->value("situacao", Json()), Json(1));
    }

    void noCashMovementOpensNothing()
    {
        // The movement is read after the lookup and before the opening, so an empty list ends the
        // run short of the join.
        office().state()["movimentos"] = Json::array();
        QCOMPARE(test::failureOf(TablesRespository::joinTables(freePlace(5), {busy(3, 803)})),
                 QStringLiteral("show-Usuário sem conta corrente"));
        QVERIFY(office().requestsTo("POST", QStringLiteral("/vendas/venda/juncaoPedido")).isEmpty());
    }
};

QTEST_MAIN(TestJoinTables)
#include "tst_join_tables.moc"
