/*
 * Drives the card repository and controller against a scripted back office, checking both the
 * requests they send and the models, numbers or failures they return. Each test puts settings in
 * the store and sales in the office's state, makes a call, then compares the wire log and a
 * one-line text of the result. Most cases are table rows, so a new rule usually means one more
 * row. The station and the fixed clock are shared by the tests but rebuilt around each run, so
 * nothing carries over between rows.
 */
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/values/format_error.h"
#include "app/data/cards/card_controller.h"
#include "app/data/cards/card_repository.h"
#include "support/golden_file.h"
#include "support/signed_in_station.h"

#include "support/open_sales.h"
#include "support/scoped_seam.h"

#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeScript;
using fakes::Json;

// Lets Json be a QTest column type for addColumn and QFETCH. The macro specializes a Qt template,
// so it has to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Json)

namespace {

using test::kAbsent;

// The number is Json rather than text so that a row can pass kAbsent for a sale without one.
// Fields in extra go on top of the defaults, for instance situacao 2 for a closed sale.
Json cardSale(qint64 id, const Json &numeroMesa, Json extra = Json::object())
{
    return test::openSaleOfType(4, id, numeroMesa, std::move(extra));
}

using test::sales;

// Gives the number of models, then the occupied ones as number:state#sale id, type and total, with
// "-" for no total. Free cards are only counted: "31 cards; 5:busy#1 t4 1.5; 40:busy#2 t4 2.5"
// stands for 29 free cards and two taken ones.
QString describe(const std::vector<TableModel> &cards)
{
    return test::describeModels(cards, QStringLiteral("cards"), 4);
}

using test::failureOf;

// The whole text, "show-" included, is compared with what failureOf returns.
const QString kCompanyMissing = QStringLiteral("show-Selecione uma empresa autorizada para operar.");

} // namespace

// Qt Test runs the private slots as tests, feeds each one the rows of its _data twin, and calls
// init and cleanup around every row.
class TestCardRepository : public QObject {
    Q_OBJECT
    std::optional<test::ScopedSeam<std::function<QDateTime()>>> m_clockSeam;

    std::unique_ptr<test::SignInStation> m_station;

    // Dereferences the station, so it is valid only between init and cleanup.
    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Each request as "METHOD path?query", the query exactly as it came on the wire.
    QStringList requests() const { return m_station->wireLog(); }

    // A discarded value removes the key, which lets a row express "setting missing" in the same
    // column as a real value. Both branches are waited for, so the code under test can't read the
    // store before the change is done.
    void store(Keys key, const Json &value)
    {
        if (value.is_discarded())
            test::waitFor(Memory1::remove(key));
        else
            test::waitFor(Memory1::write(key, value));
    }

private Q_SLOTS:
    // The station comes first because office() goes through it. The tests then start as company 1
    // with no sales.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        store(Keys::companyId, Json(1));
        store(Keys::employeeId, Json(7));
        office().state()["vendas"] = Json::array();
        // Comes after the sign-in so that the log holds only what the test itself causes; the
        // tests compare the complete list of requests.
        office().clearRequests();
        // Pins the repository's clock, so that values taken from the time are the same on each
        // run. The comparison with a stored body in createCardBody needs repeatable output.
        m_clockSeam.emplace(&CardRepository::setClock, [] {
            return QDateTime(QDate(2025, 3, 1), QTime(9, 5, 7, 250));
        });
    }
    // Undoes init in reverse order: the clock seam is released before the station goes.
    void cleanup()
    {
        m_clockSeam.reset();
        m_station.reset();
    }

    void openLists_data()
    {
        QTest::addColumn<Json>("fixed");      // discarded: not stored
        QTest::addColumn<Json>("totalCards"); // discarded: not stored
        QTest::addColumn<Json>("sales");
        QTest::addColumn<QString>("expectedRequest");
        QTest::addColumn<QString>("expected");

        // Only Top differs between rows. The fixed mode asks for 10000 whatever the card count,
        // while the variable mode asks for the stored count, or 100 when none is stored.
        const auto query = [](int top) {
            return QStringLiteral("GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=%1&EmpresaId=1").arg(top);
        };
        const Json twelveTwice = sales(cardSale(3, "012"), cardSale(9, "012"));
        // Three sales without a usable card number and one good one. The same list runs through
        // both modes below, which treat the first three differently.
        const Json junkNumbers = sales(cardSale(1, "000"), cardSale(2, kAbsent), cardSale(3, "7a"), cardSale(4, "002"));

        // In fixed mode the count comes from the setting, so an empty reply still gives 30 cards,
        // all free.
        QTest::newRow("fixed, 30 cards, empty reply")
            << Json(true) << Json(30) << Json::array() << query(10000) << "30 cards";
        // 005 falls into slot 5 of the 30. 040 lies beyond the last slot and is appended instead
        // of dropped, hence 30 + 1 = 31.
        QTest::newRow("fixed, 30 cards, 005 and 040")
            << Json(true) << Json(30) << sales(cardSale(1, "005"), cardSale(2, "040")) << query(10000)
            << "31 cards; 5:busy#1 t4 1.5; 40:busy#2 t4 2.5";
        // Sales 3 and 9 compete for slot 12. Sale 3 keeps it, and sale 9 adds no extra card, so
        // the count stays 30.
        QTest::newRow("fixed, two sales on 012: the older holds the slot")
            << Json(true) << Json(30) << twelveTwice << query(10000) << "30 cards; 12:busy#3 t4 3.5";
        // Variable mode has no slots, so each sale gives its own card, two on 12 included. They
        // come out by card number, then by sale id: 4, 12 (sale 3), 12 (sale 9).
        QTest::newRow("variable, two sales on 012, count missing")
            << Json(false) << kAbsent << sales(cardSale(9, "012"), cardSale(3, "012"), cardSale(5, "004")) << query(100)
            << "3 cards; 4:busy#5 t4 5.5; 12:busy#3 t4 3.5; 12:busy#9 t4 9.5";
        // A missing mode counts as variable. Here 20 is only the request's Top; the list holds
        // just the one card that has a sale.
        QTest::newRow("variable, mode missing, count 20")
            << kAbsent << Json(20) << sales(cardSale(4, "3")) << query(20) << "1 cards; 3:busy#4 t4 4.5";
        QTest::newRow("variable: 000, missing and 7a are card 0")
            << Json(false) << Json(30) << junkNumbers << query(30)
            << "4 cards; 0:busy#1 t4 1.5; 0:busy#2 t4 2.5; 0:busy#3 t4 3.5; 2:busy#4 t4 4.5";
        // There is no slot 0, so the unusable numbers vanish: three slots, of which only number 2
        // is taken.
        QTest::newRow("fixed: 000, missing and 7a are left out")
            << Json(true) << Json(3) << junkNumbers << query(10000) << "3 cards; 2:busy#4 t4 4.5";
        // 30.7 is truncated, not rounded; rounding would give 31 cards.
        QTest::newRow("fixed: a stored real count is cut")
            << Json(true) << Json(30.7) << Json::array() << query(10000) << "30 cards";
        QTest::newRow("variable: type and total from the sale")
            << Json(false) << Json(5) << sales(cardSale(6, "1", {{"tipoPedido", 4}, {"valorLiquido", kAbsent}}))
            << query(5) << "1 cards; 1:busy#6 t4 -";
        // Only situacaoBloqueio 2 means closing. 1, 3 and a missing field all read as busy.
        QTest::newRow("lock states")
            << Json(false) << Json(10)
            << sales(cardSale(1, "1", {{"situacaoBloqueio", 2}}), cardSale(2, "2", {{"situacaoBloqueio", 1}}),
                     cardSale(3, "3", {{"situacaoBloqueio", kAbsent}}), cardSale(4, "4", {{"situacaoBloqueio", 3}}))
            << query(10) << "4 cards; 1:closing#1 t4 1.5; 2:busy#2 t4 2.5; 3:busy#3 t4 3.5; 4:busy#4 t4 4.5";
        // Two slots plus the appended card 9 make three. The lock state is applied to slots just
        // as in the variable list.
        QTest::newRow("fixed: lock states, and the type is always 4")
            << Json(true) << Json(2)
            << sales(cardSale(1, "1", {{"situacaoBloqueio", 2}, {"tipoPedido", 4}}), cardSale(2, "9"))
            << query(10000) << "3 cards; 1:closing#1 t4 1.5; 9:busy#2 t4 2.5";
    }
    void openLists()
    {
        QFETCH(Json, fixed);
        QFETCH(Json, totalCards);
        // This local hides the sales() helper for the rest of the function, which is why the lists
        // are built in the data function.
        QFETCH(Json, sales);
        QFETCH(QString, expectedRequest);
        QFETCH(QString, expected);
        store(Keys::isFixedCardAmount, fixed);
        store(Keys::totalCards, totalCards);
        office().state()["vendas"] = sales;

        const std::vector<TableModel> cards = test::waitFor(CardController::fetchCards());
        // Compares the whole log, so an extra request fails the test as much as a wrong query
        // does.
        QCOMPARE(requests(), QStringList{expectedRequest});
        QCOMPARE(describe(cards), expected);
    }

    void fixedListWritesTheReply()
    {
        office().state()["vendas"] = sales(cardSale(1, "005"));
        // Has to be registered before the call. Qt Test fails the test if no matching message
        // arrives, so this line is the assertion. The pattern covers only the start of the dump,
        // not the remaining fields.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[\\]>> data: \\[\\{\"id\":1,")));
        test::waitFor(CardRepository::getOpenCardsWithFixedSize(2));
    }

    void brokenSettings_data()
    {
        // The key travels as int, a type QTest columns already know, and is cast back to Keys in
        // the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        // Text is not converted, even when it reads "30" or "true"; the failure names the
        // offending key.
        QTest::newRow("count as text") << int(Keys::totalCards) << Json("30") << "type:totalCards";
        QTest::newRow("mode as text") << int(Keys::isFixedCardAmount) << Json("true") << "type:isFixedCardAmount";
    }
    void brokenSettings()
    {
        QFETCH(int, key);
        QFETCH(Json, value);
        QFETCH(QString, expected);
        store(Keys(key), value);
        QCOMPARE(failureOf(CardController::fetchCards()), expected);
        // The settings are read before anything is sent, so a bad one costs no request.
        QCOMPARE(requests(), QStringList());
    }

    void findCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<QString>("expectedRequest");
        QTest::addColumn<QString>("expected");
        // Takes the number as it must appear on the wire, already encoded. There is a single arg()
        // call, so the percent signs in "7%26Situacao%3D2" are not taken for placeholders.
        const auto query = [](const QString &number) {
            return QStringLiteral("GET /vendas/venda?NumeroMesa=%1&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1&EmpresaId=1")
                .arg(number);
        };
        // The total shows as "-" although the same kind of sale has one in openLists: a found card
        // carries no total.
        QTest::newRow("7") << "7" << sales(cardSale(5, "007")) << query("7") << "1 cards; 7:busy#5 t4 -";
        // The typed text goes out as it stands, leading zeros included, while the model's number
        // is 7 either way.
        QTest::newRow("007, unpadded in the query") << "007" << sales(cardSale(5, "007")) << query("007")
                                                   << "1 cards; 7:busy#5 t4 -";
        QTest::newRow("closing") << "8" << sales(cardSale(6, "8", {{"situacaoBloqueio", 2}})) << query("8")
                                 << "1 cards; 8:closing#6 t4 -";
        QTest::newRow("empty reply") << "7" << Json::array() << query("7") << "0 cards";
        // "&" and "=" go out as %26 and %3D, so the text stays inside NumeroMesa and the
        // Situacao=1 filter keeps its meaning.
        QTest::newRow("typed text cannot add query keys")
            << "7&Situacao=2" << Json::array() << query("7%26Situacao%3D2") << "0 cards";
    }
    void findCard()
    {
        QFETCH(QString, typed);
        QFETCH(Json, sales);
        QFETCH(QString, expectedRequest);
        QFETCH(QString, expected);
        office().state()["vendas"] = sales;
        const std::vector<TableModel> cards = test::waitFor(CardRepository::findCard(typed));
        QCOMPARE(requests(), QStringList{expectedRequest});
        QCOMPARE(describe(cards), expected);
    }

    // The found card's type is the sale's own, 4 when the sale has none (scripted replies:
    // the fake's own filter would not list such sales).
    void findCardTypeFromTheSale()
    {
        // The scripted reply answers in place of the state's sales, so a type 5 sale can reach the
        // repository although the query asks for type 4.
        office().script("GET", QStringLiteral("/vendas/venda"),
                        FakeScript{.reply = FakeReply::data(sales(cardSale(5, "7", {{"tipoPedido", 5}})))});
        QCOMPARE(describe(test::waitFor(CardRepository::findCard(QStringLiteral("7")))),
                 QStringLiteral("1 cards; 7:busy#5 t5 -"));
        office().script("GET", QStringLiteral("/vendas/venda"),
                        FakeScript{.reply = FakeReply::data(sales(cardSale(6, "9", {{"tipoPedido", kAbsent}})))});
        QCOMPARE(describe(test::waitFor(CardRepository::findCard(QStringLiteral("9")))),
                 QStringLiteral("1 cards; 9:busy#6 t4 -"));
    }

    void generateCardNumber_data()
    {
        QTest::addColumn<Json>("payload"); // discarded: the fake's own answer
        QTest::addColumn<QString>("expected");
        QTest::newRow("object") << Json{{"numeroComanda", "123"}} << "123";
        // Of several entries the first one counts.
        QTest::newRow("list") << Json::array({Json{{"numeroComanda", "123"}}, Json{{"numeroComanda", "124"}}})
                              << "123";
        QTest::newRow("empty list") << Json::array() << "<none>";
        QTest::newRow("null") << Json(nullptr) << "<none>";
        QTest::newRow("no entry") << Json{{"numero", "5"}} << "<none>";
        // A wrong type throws, whereas a missing, blank or malformed number gives an empty
        // optional. The rows keep these two outcomes apart.
        QTest::newRow("a number instead of text") << Json{{"numeroComanda", 123}} << "type:numeroComanda";
        // A generated number later becomes part of the PUT path in createCard, so text with path
        // or query characters is treated as no number.
        QTest::newRow("a path in the number") << Json{{"numeroComanda", "12/../x"}} << "<none>";
        QTest::newRow("a query in the number") << Json{{"numeroComanda", "1?a="}} << "<none>";
        QTest::newRow("blank") << Json{{"numeroComanda", ""}} << "<none>";
        // The highest open card is 040, so the answer is 40 + 1 = 41.
        QTest::newRow("the fake's own: one past the highest open card") << kAbsent << "41";
    }
    void generateCardNumber()
    {
        QFETCH(Json, payload);
        QFETCH(QString, expected);
        office().state()["vendas"] = sales(cardSale(1, "040"), cardSale(2, "007"));
        if (!payload.is_discarded())
            office().script("POST", QStringLiteral("/mobile/gerarNumeroNovaComanda"),
                            FakeScript{.reply = FakeReply::data(payload)});

        QString result;
        // Folds the three outcomes, a number, none and a type error, into one string, so that a
        // single column can state any of them.
        try {
            const std::optional<QString> number = test::waitFor(CardRepository::generateCardNumber());
            result = number.value_or(QStringLiteral("<none>"));
        } catch (const records::RecordTypeError &error) {
            result = QStringLiteral("type:") + QString::fromStdString(error.key());
        }
        QCOMPARE(result, expected);
        QCOMPARE(requests(), QStringList{QStringLiteral("POST /mobile/gerarNumeroNovaComanda")});
        // The company goes out as a JSON number, in an object with no other field. This holds for
        // each payload, since the body doesn't depend on the reply.
        QCOMPARE(office().requests().front().json().dump(), std::string(R"({"empresaId":1})"));
    }

    void createCardBody()
    {
        store(Keys::pedidoTaxaServico, Json(10.0));
        const std::optional<Orcamento> sale =
            test::waitFor(CardRepository::createCard(QStringLiteral("5"), false, QStringLiteral("ANA"), QStringLiteral("11987654321")));
        QCOMPARE(requests(), QStringList{QStringLiteral("POST /vendas/venda")});
        const QString golden = QStringLiteral(VORDA_TEST_DATA_DIR "/cards/new_card_typed_5.json");
        // Compares the complete body, while createCard below checks chosen fields for more inputs.
        QVERIFY2(test::matchesGolden(golden, office().requests().front().body), qPrintable(golden + QStringLiteral(".actual")));
        // Must precede the next lines: QVERIFY leaves the function on failure, so an empty
        // optional is not dereferenced.
        QVERIFY(sale);
        QCOMPARE(sale->numeroMesa, QStringLiteral("005"));
        QVERIFY(sale->id.has_value());
    }

    // A typed number is sent by POST with the number only in the body; a generated one by PUT with
    // the number in the path. The body's number is padded to three digits, so 5 becomes 005 while
    // 1234 stays.
    void createCard_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Json>("serviceRate"); // discarded: not stored
        QTest::addColumn<QString>("expectedRequest");
        QTest::addColumn<Json>("expectedFields"); // a few fields of the body

        QTest::newRow("typed 5") << "5" << false << "ANA" << Json(12.5) << "POST /vendas/venda"
                                 << Json{{"numeroMesa", "005"}, {"clienteSemCadastro", true}, {"taxaServico", 12.5}};
        // The exact upper-case name is the one that turns clienteSemCadastro off; the lower-case
        // row below and the empty name leave it on. A service rate that isn't stored goes out as
        // 0.0.
        QTest::newRow("generated 123") << "123" << true << "CONSUMIDOR FINAL" << kAbsent << "PUT /vendas/venda/123"
                                       << Json{{"numeroMesa", "123"}, {"clienteSemCadastro", false}, {"taxaServico", 0.0}};
        // Padding applies to the body only: 007 there, 7 in the path.
        QTest::newRow("generated 7 keeps its path unpadded")
            << "7" << true << "consumidor final" << Json(3) << "PUT /vendas/venda/7"
            << Json{{"numeroMesa", "007"}, {"clienteSemCadastro", true}, {"taxaServico", 3.0}};
        QTest::newRow("empty name") << "1234" << false << "" << kAbsent << "POST /vendas/venda"
                                    << Json{{"numeroMesa", "1234"}, {"clienteSemCadastro", true}, {"clienteNome", ""}};
    }
    void createCard()
    {
        QFETCH(QString, number);
        QFETCH(bool, generated);
        QFETCH(QString, name);
        QFETCH(Json, serviceRate);
        QFETCH(QString, expectedRequest);
        QFETCH(Json, expectedFields);
        store(Keys::pedidoTaxaServico, serviceRate);

        const std::optional<Orcamento> sale =
            test::waitFor(CardRepository::createCard(number, generated, name, QString()));
        QCOMPARE(requests(), QStringList{expectedRequest});
        const Json body = office().requests().front().json();
        for (auto it = expectedFields.begin(); it != expectedFields.end(); ++it) {
            // Checked first because operator[] on a const Json with an unknown key is undefined
            // behaviour.
            QVERIFY2(body.contains(it.key()), it.key().c_str());
            // Comparing the dumps also pins the number's kind: a stored integer 3 has to go out as
            // 3.0, which a plain numeric comparison would not tell from 3.
            QCOMPARE(body[it.key()].dump(), it.value().dump());
        }
        QVERIFY(sale);
        QCOMPARE(sale->tipoPedido, qint64(4));
        // The new card is open and listed from now on.
        office().clearRequests();
        // init left no sales, so the one counted here can only be the new card.
        QCOMPARE(test::waitFor(CardRepository::getOpenCardsNumber()), 1);
    }

    // An empty number is refused in both modes. The other rows are generated numbers that are not
    // plain digits and would alter the request path.
    void createCardWithoutANumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("generated");
        QTest::newRow("empty, typed") << "" << false;
        QTest::newRow("empty, generated") << "" << true;
        QTest::newRow("generated with a path") << "12/../x" << true;
        QTest::newRow("generated with a query") << "1?a=" << true;
        QTest::newRow("generated with a sign") << "-1" << true;
    }
    void createCardWithoutANumber()
    {
        QFETCH(QString, number);
        QFETCH(bool, generated);
        // Registered before the call; the test fails if the message is not logged.
        QTest::ignoreMessage(QtDebugMsg, "[createCard]>> cant generate invoice number");
        QCOMPARE(failureOf(CardRepository::createCard(number, generated, QStringLiteral("ANA"), QString())),
                 CardRepository::kNoCardNumber);
        // The number is checked before sending, so the back office sees nothing.
        QCOMPARE(requests(), QStringList());
    }

    // A number already taken is refused by the back office with its own message, which
    // reaches the caller unchanged (the cards page opens the open card then).
    void createCardOnATakenNumber()
    {
        // The typed 7 goes out padded as 007 and so collides with this sale.
        office().state()["vendas"] = sales(cardSale(1, "007"));
        const QString failure =
            failureOf(CardRepository::createCard(QStringLiteral("7"), false, QStringLiteral("ANA"), QString()));
        // "map:" is how failureOf marks an error map. Only the start of the message is compared,
        // so its remaining wording may change.
        QVERIFY2(failure.startsWith(QStringLiteral("map:Já existe")), qPrintable(failure));
        // The refused call must not leave a second sale behind.
        QCOMPARE(office().state()["vendas"].size(), std::size_t(1));
    }

    void closedCards_data()
    {
        QTest::addColumn<Json>("filter"); // discarded: no filter map
        QTest::addColumn<Json>("paging"); // {"page", "pageSize", "tableNumber"}
        QTest::addColumn<QString>("expectedRequest");

        const QString head = QStringLiteral("GET /v2/vendas/venda?Situacao=2&TipoPedido=4&EmpresaId=1&Sort=id:asc");
        // Skip is sent even when it is 0, but Top appears only when a page size is given.
        QTest::newRow("no filters, no paging") << kAbsent << Json::object() << head + "&Skip=0";
        // Pages count from 0, so page 2 of 20 skips 2 * 20 = 40 sales. The dates lose their time
        // of day: 2026-12-01T18:30:00 goes out as 2026-12-01.
        QTest::newRow("page 2 of 20, number and dates")
            << Json{{"id", "7"}, {"DataInicial", "2026-12-01T18:30:00"}, {"DataFinal", "2026-12-17T23:59:59"}}
            << Json{{"page", 2}, {"pageSize", 20}}
            << head + "&Top=20&Skip=40&NumeroMesa=7&DataInicial=2026-12-01&DataFinal=2026-12-17";
        QTest::newRow("the history's map: no Top") << Json{{"id", "12"}} << Json::object()
                                                   << head + "&Skip=0&NumeroMesa=12";
        // The filter exists but has no id, so the page's table number fills NumeroMesa.
        QTest::newRow("tableNumber when the map names none") << Json::object() << Json{{"tableNumber", "3"}}
                                                             << head + "&Skip=0&NumeroMesa=3";
        QTest::newRow("typed text is encoded") << Json{{"id", "1&Situacao=1"}} << Json::object()
                                               << head + "&Skip=0&NumeroMesa=1%26Situacao%3D1";
        // A blank becomes "+", so a real plus must become %2B or the two could not be told apart
        // on the wire.
        QTest::newRow("a blank as +, a + encoded") << Json{{"id", "1 +2"}} << Json::object()
                                                  << head + "&Skip=0&NumeroMesa=1+%2B2";
    }
    void closedCards()
    {
        QFETCH(Json, filter);
        QFETCH(Json, paging);
        QFETCH(QString, expectedRequest);
        std::optional<HistoryFilter> historyFilter;
        // Keeps "no filter" (nullopt) distinct from "a filter with nothing set", which an empty
        // object gives.
        if (!filter.is_discarded()) {
            historyFilter.emplace();
            if (filter.contains("id"))
                historyFilter->id = QString::fromStdString(filter["id"].get<std::string>());
            if (filter.contains("DataInicial"))
                historyFilter->dataInicial =
                    QDateTime::fromString(QString::fromStdString(filter["DataInicial"].get<std::string>()), Qt::ISODate);
            if (filter.contains("DataFinal"))
                historyFilter->dataFinal =
                    QDateTime::fromString(QString::fromStdString(filter["DataFinal"].get<std::string>()), Qt::ISODate);
        }
        // Fields the row leaves out keep HistoryPage's own defaults.
        HistoryPage page;
        if (paging.contains("page"))
            page.page = paging["page"].get<int>();
        if (paging.contains("pageSize"))
            page.pageSize = paging["pageSize"].get<int>();
        if (paging.contains("tableNumber"))
            page.tableNumber = QString::fromStdString(paging["tableNumber"].get<std::string>());
        test::waitFor(CardRepository::getClosedCards(historyFilter, page));
        QCOMPARE(requests(), QStringList{expectedRequest});
    }

    void closedCardsAsModels()
    {
        // Sales 4 and 2 are closed and sale 3 is still open, so two cards are expected.
        office().state()["vendas"] = sales(cardSale(4, "011", {{"situacao", 2}}), cardSale(2, "003", {{"situacao", 2}}),
                                           cardSale(3, "005"));
        const std::vector<TableModel> cards = test::waitFor(CardRepository::getClosedCards(std::nullopt, {}));
        QCOMPARE(describe(cards), QStringLiteral("2 cards; 3:closed#2 t4 2.5; 11:closed#4 t4 4.5"));

        // Unlike the open lists, which turn 7a into card 0 or leave it out, the closed list fails
        // as a whole, even though 011 is valid.
        office().state()["vendas"] = sales(cardSale(4, "011", {{"situacao", 2}}), cardSale(5, "7a", {{"situacao", 2}}));
        QCOMPARE(failureOf(CardRepository::getClosedCards(std::nullopt, {})), QStringLiteral("format:Número de comanda inválido: 7a"));
    }

    void openCardsNumberCountsClosingCards()
    {
        // Sales 1 and 2 count, as a closing card still has situacao 1. Sale 3 has another type,
        // sale 4 is closed and sale 5 belongs to company 2, which leaves 2.
        office().state()["vendas"] = sales(cardSale(1, "1", {{"situacaoBloqueio", 2}}), cardSale(2, "2"),
                                           cardSale(3, "3", {{"tipoPedido", 5}}), cardSale(4, "4", {{"situacao", 2}}),
                                           cardSale(5, "5", {{"empresaId", 2}}));
        QCOMPARE(test::waitFor(CardRepository::getOpenCardsNumber()), 2);
        QCOMPARE(requests(), QStringList{QStringLiteral(
                                 "GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=99999&EmpresaId=1")});
    }

    void noCompanySendsNothing()
    {
        // Clears the selection in the notifier while the stored companyId of 1 stays, so the
        // stored id alone is not enough to send a request.
        globalNotifier().selectCompany(std::nullopt);
        QCOMPARE(failureOf(CardController::fetchCards()), kCompanyMissing);
        // Repeats the controller call with the fixed mode stored, so that both list modes are
        // covered.
        store(Keys::isFixedCardAmount, Json(true));
        QCOMPARE(failureOf(CardController::fetchCards()), kCompanyMissing);
        QCOMPARE(failureOf(CardRepository::getOpenCards(10)), kCompanyMissing);
        QCOMPARE(failureOf(CardRepository::getOpenCardsWithFixedSize(10)), kCompanyMissing);
        QCOMPARE(failureOf(CardRepository::findCard(QStringLiteral("7"))), kCompanyMissing);
        QCOMPARE(failureOf(CardRepository::getClosedCards(std::nullopt, {})), kCompanyMissing);
        QCOMPARE(failureOf(CardRepository::getOpenCardsNumber()), kCompanyMissing);
        // Checked once at the end for all the calls above: each must fail before sending.
        QCOMPARE(requests(), QStringList());
    }

    // A failed read reaches the caller as the access layer's error map.
    void failedReadIsTheErrorMap()
    {
        // A server error with a JSON message; the caller gets that message, not the status code.
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "Falha interna"}})});
        QCOMPARE(failureOf(CardRepository::getOpenCards(5)), QStringLiteral("map:Falha interna"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCardRepository)
#include "tst_card_repository.moc"
