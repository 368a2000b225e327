/*
 * Tests the static ProductRepository calls against a scripted back office: which query goes out,
 * which products survive the filter, what the list cache holds and how failures surface. Before a
 * test function or data row, init signs in at a fresh fake office and empties the cache, since
 * that cache is reached through static calls and outlives the station. A test may then script a
 * reply for a path, or let the fake answer from its own stock. It waits for the coroutine and
 * compares the result, the raw queries the office recorded and the cache count. Tests named with
 * _data feed rows to the slot of the same name.
 */
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/state/global_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/data/products/product_repository.h"
#include "support/signed_in_station.h"

#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// QTest moves column values through QVariant, so these types must be declared as metatypes before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Shared by the grid list, the lookup by id and the lookup by scale code; their queries tell them
// apart.
const QString kListPath = QStringLiteral("/v2/estoque/produto");
const QString kBarcodePath = QStringLiteral("/v2/estoque/produto/localizarProdutoV2");
const QString kGroupsPath = QStringLiteral("/estoque/grupoproduto");
// The failure texts are compared whole, prefix included, so a change to either part breaks the
// tests that expect them.
const QString kCompanyMissing = QStringLiteral("show-Selecione uma empresa autorizada para operar.");
const QString kNotFound = QStringLiteral("snack-produto não encontrado");
const QString kUnavailable = QStringLiteral("snack-Produto indisponível para venda");

// Runs the task to its end, drops the result and turns the outcome into a text that QCOMPARE can
// show. A TextFailure gives its own text and an ErrorMap gives "map:" with its status, so a reply
// of 500 reads "map:500".
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    } catch (const ErrorMap &map) {
        // An ErrorMap without a status reads "map:-1".
        return QStringLiteral("map:") + QString::number(map.status().value_or(-1));
    } catch (const std::exception &other) {
        // The general handler stands last, because handlers are tried in order and an earlier one
        // for std::exception would take any type derived from it.
        return QStringLiteral("other:") + QString::fromUtf8(other.what());
    }
    // Reached only when the task finished without throwing.
    return QStringLiteral("<no failure>");
}

// A product without an id shows up as -1 instead of being skipped, so the list keeps its length
// and order.
QList<qint64> idsOf(const std::vector<Produto> &products)
{
    QList<qint64> ids;
    for (const Produto &product : products)
        ids << product.id.value_or(-1);
    return ids;
}

// A product of the stock as the back office sends it; a discarded value leaves the key out.
Json product(qint64 id, Json tipoMercadoria = 1, Json hidden = Json(Json::value_t::discarded))
{
    // The defaults describe a product that can be sold: type 1 and no hidden flag. Tests change
    // one trait at a time from there.
    Json json{{"id", id}, {"descricao", "Produto " + std::to_string(id)}, {"valorVenda", 10.0}, {"inativo", false}};
    if (!tipoMercadoria.is_discarded())
        json["tipoMercadoria"] = tipoMercadoria;
    // A null value is not discarded, so it is written as an explicit null. That lets a test tell a
    // missing key from a null one.
    if (!hidden.is_discarded())
        json["naoExibirAplicativosExternos"] = hidden;
    return json;
}

// Pass this to product() to leave a key out; Json() would write null instead.
const Json kAbsent = Json(Json::value_t::discarded);

} // namespace

class TestProductRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;

    // Valid only between init and cleanup, while the station exists.
    fakes::FakeBackOffice &office() { return *m_station->office; }

    // The raw queries of the requests to a path, in order.
    QList<QByteArray> queriesTo(const QString &path)
    {
        // An empty list means that no GET reached the path, while a list with one empty entry
        // means a request without a query.
        QList<QByteArray> queries;
        for (const FakeRequest &request : office().requestsTo("GET", path))
            queries << request.rawQuery;
        return queries;
    }

    // Fills the cache with `count` lists under the texts "lista0", "lista1", ...
    void fillCache(int count)
    {
        // Lists left from before would count towards the total checked below.
        ProductRepository::clearCache();
        for (int i = 0; i < count; ++i)
            test::waitFor(ProductRepository::getProductList(-1, QStringLiteral("lista%1").arg(i)));
        // A failing QCOMPARE returns from this helper only. The test is marked as failed, but its
        // caller goes on running.
        QCOMPARE(ProductRepository::cachedListCount(), count);
    }

    // With the default of one use, the scripted reply serves a single request and the next one
    // gets the fake's own stock again. productByScaleCode relies on this for its last lookup.
    void scriptList(const Json &products, std::optional<int> times = 1)
    {
        office().script("GET", kListPath, {.reply = FakeReply::data(products), .times = times});
    }

private Q_SLOTS:
    void init()
    {
        // QTest calls init before each data row too, so rows share neither recorded requests nor
        // scripted replies.
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        ProductRepository::clearCache();
    }
    void cleanup()
    {
        // The station goes first and the cache is emptied after it, so nothing stored up to the
        // end of the teardown reaches the next test.
        m_station.reset();
        ProductRepository::clearCache();
    }

    // The grid's query and cache key for a group and a text.
    void listQueryAndKey_data()
    {
        QTest::addColumn<qint64>("group");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<qint64>>("ids"); // empty: not looked at

        // Group -1 stands for all groups and adds no GrupoId. A missing text and an empty one both
        // add no filter and share the key "-1|".
        const QByteArray base = "inativo=false&Top=100&EmpresaId=1";
        const std::optional<QString> none;
        QTest::newRow("all groups, no text") << qint64(-1) << none << base << "-1|" << QList<qint64>{};
        QTest::newRow("empty text") << qint64(-1) << std::optional(QString()) << base << "-1|" << QList<qint64>{};
        // The query and the key treat the text differently. " Pizza" is sent as typed, its blank
        // encoded as a plus, while the key drops the leading blank and the capital to give
        // "12|pizza".
        QTest::newRow("group, leading blank and capital") << qint64(12) << std::optional<QString>(" Pizza")
                                                          << base + "&GrupoId=12&Filtro=+Pizza" << "12|pizza" << QList<qint64>{};
        QTest::newRow("the same key typed plainly") << qint64(12) << std::optional<QString>("pizza")
                                                    << base + "&GrupoId=12&Filtro=pizza" << "12|pizza" << QList<qint64>{};
        // A text made of digits alone is sent as CodigoBarra instead of Filtro, and its leading
        // zero survives in both query and key, so it must not pass through a number.
        QTest::newRow("digits, leading zero") << qint64(-1) << std::optional<QString>("0123")
                                              << base + "&CodigoBarra=0123" << "-1|0123" << QList<qint64>{};
        QTest::newRow("a barcode") << qint64(-1) << std::optional<QString>("7890000001028")
                                   << base + "&CodigoBarra=7890000001028" << "-1|7890000001028" << QList<qint64>{102};
        // One character that is not a digit is enough to send the whole text as Filtro.
        QTest::newRow("letter after digits") << qint64(-1) << std::optional<QString>("12a") << base + "&Filtro=12a"
                                             << "-1|12a" << QList<qint64>{};
        QTest::newRow("blank between digits") << qint64(-1) << std::optional<QString>("1 2") << base + "&Filtro=1+2"
                                              << "-1|1 2" << QList<qint64>{};
        // In the query a bare plus means a blank, so a typed plus has to become %2B.
        QTest::newRow("a plus") << qint64(-1) << std::optional<QString>("a+b") << base + "&Filtro=a%2Bb" << "-1|a+b"
                                << QList<qint64>{};
        // Accented letters go out as their UTF-8 bytes, and the ampersand is escaped because it
        // would otherwise begin a new parameter. The key keeps the readable text and only lowers
        // its case.
        QTest::newRow("accents and an ampersand") << qint64(-1) << std::optional<QString>("Pão & Ovo")
                                                  << base + "&Filtro=P%C3%A3o+%26+Ovo" << "-1|pão & ovo" << QList<qint64>{};
        QTest::newRow("two words found by the fake") << qint64(2) << std::optional<QString>("de Queijo")
                                                     << base + "&GrupoId=2&Filtro=de+Queijo" << "2|de queijo"
                                                     << QList<qint64>{202};
    }
    void listQueryAndKey()
    {
        QFETCH(qint64, group);
        QFETCH(std::optional<QString>, text);
        QFETCH(QByteArray, query);
        QFETCH(QString, key);
        QFETCH(QList<qint64>, ids);

        QCOMPARE(ProductRepository::_listKey(group, text), key);
        // Proves the row starts with a miss, so the hit checked later must come from this fetch.
        QVERIFY(!ProductRepository::cachedProductList(group, text));
        const std::vector<Produto> products = test::waitFor(ProductRepository::getProductList(group, text));
        // Comparing the whole list also proves that exactly one request was sent.
        QCOMPARE(queriesTo(kListPath), QList<QByteArray>{query});
        if (!ids.isEmpty())
            QCOMPARE(idsOf(products), ids);

        // Stored under the key, which every spelling of it shares.
        const std::optional<std::vector<Produto>> cached = ProductRepository::cachedProductList(group, text);
        // Must come before the optional is dereferenced; QVERIFY leaves the test when it is empty.
        QVERIFY(cached);
        QCOMPARE(idsOf(*cached), idsOf(products));
        // Takes everything after the first bar: "12|pizza" gives "pizza" and "-1|" gives an empty
        // text, which is looked up as no text at all.
        const QString plain = key.section(QLatin1Char('|'), 1);
        QVERIFY(ProductRepository::cachedProductList(group, plain.isEmpty() ? std::nullopt : std::optional(plain)));
        // A second entry here would mean that two spellings had produced two keys.
        QCOMPARE(ProductRepository::cachedListCount(), 1);
    }

    void listKeepsOnlySellableProducts()
    {
        // Types 1 and 10 are kept unless the hidden flag is true; a flag of false or null does not
        // hide. Products 3 and 9 fall out by type, 4 for a missing type, 5 for a null one and 6
        // because it is hidden.
        scriptList(Json::array({product(1, 1), product(2, 10), product(3, 2), product(4, kAbsent), product(5, Json()),
                                product(6, 1, true), product(7, 10, false), product(8, 1, Json()), product(9, 3)}));
        const std::vector<Produto> products = test::waitFor(ProductRepository::getProductList(-1));
        QCOMPARE(idsOf(products), (QList<qint64>{1, 2, 7, 8}));
        // The cache holds the filtered list, so a reader of it does not have to filter again.
        QCOMPARE(idsOf(*ProductRepository::cachedProductList(-1)), (QList<qint64>{1, 2, 7, 8}));
    }

    void listProductsCarryTheirPriceData()
    {
        const std::vector<Produto> products = test::waitFor(ProductRepository::getProductList(1, QStringLiteral("Picanha")));
        QCOMPARE(idsOf(products), QList<qint64>{102});
        QCOMPARE(ProductPricing::data(products.front()).valorPromocao, 109.0);
        // Fetched as "Picanha" and read back as "picanha": the promotion price must still be found
        // on the cached copy, not just on the returned one.
        QCOMPARE(ProductPricing::data(*ProductRepository::cachedProductList(1, QStringLiteral("picanha"))->begin()).valorPromocao,
                 109.0);
    }

    // Storing a list when the cache is full empties it first, whatever the key.
    void cacheBound_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("after");

        // The bound is 40 lists. From 39, a new key makes 40 and a held key is replaced, leaving
        // 39. From 40, the cache is emptied before storing, so one list remains even when the key
        // was already held.
        QTest::newRow("39 held, a new key") << 39 << "nova" << 40;
        QTest::newRow("39 held, a held key") << 39 << "lista5" << 39;
        QTest::newRow("40 held, a new key") << 40 << "nova" << 1;
        QTest::newRow("40 held, a held key") << 40 << "lista5" << 1;
    }
    void cacheBound()
    {
        QFETCH(int, held);
        QFETCH(QString, text);
        QFETCH(int, after);

        fillCache(held);
        // Product 77 marks the new reply. Finding it under the held key "lista5" shows that
        // getProductList asks the office again instead of answering from the cache.
        scriptList(Json::array({product(77)}));
        test::waitFor(ProductRepository::getProductList(-1, text));
        QCOMPARE(ProductRepository::cachedListCount(), after);
        QCOMPARE(idsOf(*ProductRepository::cachedProductList(-1, text)), QList<qint64>{77});
        // Whether the lists stored before are still there.
        QCOMPARE(bool(ProductRepository::cachedProductList(-1, QStringLiteral("lista0"))), after > 1);
    }

    void failedFetchLeavesTheCache()
    {
        // Groups 0, 1 and 2 without a text give three keys; the list for "feijoada" below makes
        // the fourth.
        for (int i = 0; i < 3; ++i)
            test::waitFor(ProductRepository::getProductList(i));
        scriptList(Json::array({product(1)}));
        test::waitFor(ProductRepository::getProductList(-1, QStringLiteral("feijoada")));
        QCOMPARE(ProductRepository::cachedListCount(), 4);

        // A server failure, an unreadable record and a reply of the wrong shape.
        office().script("GET", kListPath, {.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        // This key already holds a list, so the failed refresh must leave the old one in place.
        QCOMPARE(failureOf(ProductRepository::getProductList(-1, QStringLiteral("feijoada"))), QStringLiteral("map:500"));
        office().script("GET", kListPath, {.reply = FakeReply::data(Json::array({Json{{"id", "sete"}}}))});
        // A new key this time, which must not appear in the cache. The test asks only that the
        // fetch fails, not with which error.
        QVERIFY(failureOf(ProductRepository::getProductList(-1, QStringLiteral("outra"))) != QStringLiteral("<no failure>"));
        office().script("GET", kListPath, {.reply = FakeReply::data(Json::array({1, 2}))});
        QVERIFY(failureOf(ProductRepository::getProductList(7)) != QStringLiteral("<no failure>"));

        // Still four: the three failures neither added a list nor removed one.
        QCOMPARE(ProductRepository::cachedListCount(), 4);
        QCOMPARE(idsOf(*ProductRepository::cachedProductList(-1, QStringLiteral("feijoada"))), QList<qint64>{1});
        QVERIFY(!ProductRepository::cachedProductList(-1, QStringLiteral("outra")));

        ProductRepository::clearCache();
        QCOMPARE(ProductRepository::cachedListCount(), 0);
        QVERIFY(!ProductRepository::cachedProductList(-1, QStringLiteral("feijoada")));
    }

    // A list still on its way when the session ends never lands in the next one's cache.
    void listOfAnEndedSessionIsNotCached()
    {
        // The delay keeps the reply pending long enough for the session to be cleared in between.
        office().script("GET", kListPath, {.reply = FakeReply::data(Json::array({product(1)})), .delay = 150ms});
        auto fetching = ProductRepository::getProductList(-1);
        // Runs the event loop until the office has the request. Clearing the session sooner could
        // end it before the fetch was really on its way.
        QTRY_COMPARE(office().requestsTo("GET", kListPath).size(), 1);
        test::waitFor(VordaSession::clear());
        // The pending fetch must fail with an ErrorMap instead of returning its list; the status
        // is left open.
        QVERIFY(failureOf(std::move(fetching)).startsWith(QStringLiteral("map:")));
        QCOMPARE(ProductRepository::cachedListCount(), 0);
    }

    // Only the first product of the reply counts.
    void productById_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<qint64>("found"); // -1: none

        QTest::newRow("type 1") << Json::array({product(5, 1)}) << qint64(5);
        QTest::newRow("type 10") << Json::array({product(5, 10)}) << qint64(5);
        QTest::newRow("empty") << Json::array() << qint64(-1);
        // Product 6 could be sold, but the lookup does not move on to it when the first product is
        // refused.
        QTest::newRow("type 2 first, type 1 later") << Json::array({product(5, 2), product(6, 1)}) << qint64(-1);
        QTest::newRow("no type") << Json::array({product(5, kAbsent)}) << qint64(-1);
        QTest::newRow("hidden") << Json::array({product(5, 1, true)}) << qint64(-1);
        QTest::newRow("hidden false") << Json::array({product(5, 1, false)}) << qint64(5);
    }
    void productById()
    {
        QFETCH(Json, reply);
        QFETCH(qint64, found);

        scriptList(reply);
        const std::optional<Produto> got = test::waitFor(ProductRepository::getProductById(5));
        // A product without an id would read 0, so it cannot pass for the -1 that means no
        // product.
        QCOMPARE(got ? got->id.value_or(0) : -1, found);
        QCOMPARE(queriesTo(kListPath), QList<QByteArray>{"inativo=false&Id=5&EmpresaId=1"});
    }

    void productByIdFromTheFake()
    {
        const std::optional<Produto> found = test::waitFor(ProductRepository::getProductById(602));
        QVERIFY(found);
        QCOMPARE(found->descricao, std::optional<QString>(QStringLiteral("Queijo Coalho (kg)")));
        QVERIFY(!test::waitFor(ProductRepository::getProductById(307)));  // a type 2
        QVERIFY(!test::waitFor(ProductRepository::getProductById(9999)));
    }

    void productByScaleCode()
    {
        // Unlike the lookup by id, this one walks the reply to the first product that can be sold.
        // It passes 1 for its type and 2 as hidden, takes 3 and never gets to 4.
        scriptList(Json::array({product(1, 2), product(2, 1, true), product(3, 10), product(4, 1)}));
        const std::optional<Produto> found = test::waitFor(ProductRepository::getProductByBalancaCode(QStringLiteral("0+1 x")));
        QCOMPARE(found ? found->id.value_or(0) : -1, qint64(3));
        // When no product in the reply qualifies, the result is empty and not a failure.
        scriptList(Json::array({product(1, 2)}));
        QVERIFY(!test::waitFor(ProductRepository::getProductByBalancaCode(QStringLiteral("0601"))));
        QCOMPARE(queriesTo(kListPath), (QList<QByteArray>{"inativo=false&BalancaCodigoProduto=0%2B1+x&EmpresaId=1",
                                                          "inativo=false&BalancaCodigoProduto=0601&EmpresaId=1"}));

        // The fake's own product under that scale code.
        const std::optional<Produto> fromFake = test::waitFor(ProductRepository::getProductByBalancaCode(QStringLiteral("0602")));
        QCOMPARE(fromFake ? fromFake->id.value_or(0) : -1, qint64(602));
    }

    // "null", a failure text, or "id q=<quantity> v=<unit price> balanca=<flag>".
    void barcodeLookup_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // The body is built from raw text so that rows can hold malformed or oddly typed records
        // that the product type could not express.
        const auto data = [](const char *json) -> QByteArray { return QByteArray(R"({"data":)") + json + "}"; };
        // The rows that end in a found product all use this record. Its price of 4.5 is the base
        // price barcodeLookup expects, so a new successful row needs the same price.
        const char *nested = R"("produto":{"id":7,"descricao":"X","valorVenda":4.5,"tipoMercadoria":1})";
        // Places extra fields beside "produto" in the outer record. The comma is added only when
        // there are any, so hit("") still gives valid JSON.
        const auto hit = [&](const char *more) -> QByteArray {
            const QByteArray list = QByteArray("[{") + nested + (more[0] ? "," : "") + more + "}]";
            return data(list.constData());
        };

        QTest::newRow("empty reply") << 200 << data("[]") << "null";
        QTest::newRow("null data") << 200 << data("null") << "null";
        // Only the first element is examined; the usable product behind the null is not tried.
        QTest::newRow("null first element") << 200 << data(R"([null,{"produto":{"id":1}}])") << "null";
        // A flag on the outer record gives an empty result without a failure, while the same flag
        // on the nested product, further down, throws the unavailable text.
        QTest::newRow("outer inactive") << 200 << hit(R"("inativo":true)") << "null";
        QTest::newRow("outer hidden") << 200 << hit(R"("naoExibirAplicativosExternos":true)") << "null";
        QTest::newRow("no produto") << 200 << data(R"([{"inativo":false}])") << "null";
        QTest::newRow("null produto") << 200 << data(R"([{"produto":null}])") << "null";
        QTest::newRow("nested inactive") << 200 << data(R"([{"produto":{"id":7,"inativo":true}}])") << kUnavailable;
        QTest::newRow("nested hidden") << 200 << data(R"([{"produto":{"id":7,"naoExibirAplicativosExternos":true}}])")
                                       << kUnavailable;
        // Error statuses, unreadable bodies and wrongly typed records all end in the same
        // not-found text, so a caller cannot tell them apart.
        QTest::newRow("server failure") << 500 << QByteArray(R"({"message":"erro"})") << kNotFound;
        QTest::newRow("not found status") << 404 << QByteArray(R"({"message":"não achou"})") << kNotFound;
        QTest::newRow("unreadable reply") << 200 << QByteArray("<html>manutenção</html>") << kNotFound;
        QTest::newRow("first element a number") << 200 << data("[3]") << kNotFound;
        QTest::newRow("produto a text") << 200 << data(R"([{"produto":"7"}])") << kNotFound;
        QTest::newRow("produto of the wrong field type") << 200 << data(R"([{"produto":{"id":"sete"}}])") << kNotFound;
        QTest::newRow("quantity a text") << 200 << hit(R"("quantidadeReferencia":"2")") << kNotFound;
        // Only a real JSON true counts as a flag. The text "true" is ignored here and for
        // isBalanca, whereas a quantity given as text fails the whole lookup.
        QTest::newRow("outer inactive as text") << 200 << hit(R"("inativo":"true")") << "7 q=- v=- balanca=0";
        QTest::newRow("no scale data") << 200 << hit("") << "7 q=- v=- balanca=0";
        QTest::newRow("null scale data") << 200 << hit(R"("dadosBalanca":null)") << "7 q=- v=- balanca=0";
        // Scale data that is not an object leaves the flag off instead of failing.
        QTest::newRow("scale data a list") << 200 << hit(R"("dadosBalanca":[{"isBalanca":true}])") << "7 q=- v=- balanca=0";
        QTest::newRow("scale label") << 200 << hit(R"("dadosBalanca":{"isBalanca":true})") << "7 q=- v=- balanca=1";
        QTest::newRow("scale flag as text") << 200 << hit(R"("dadosBalanca":{"isBalanca":"true"})") << "7 q=- v=- balanca=0";
        QTest::newRow("whole quantity") << 200 << hit(R"("quantidadeReferencia":2,"valorUnitarioReferencia":12.34)")
                                        << "7 q=2 v=12.34 balanca=0";
        // Quantity and unit price are independent: one may be missing while the other is kept.
        QTest::newRow("null quantity") << 200 << hit(R"("quantidadeReferencia":null,"valorUnitarioReferencia":3)")
                                       << "7 q=- v=3 balanca=0";
    }
    void barcodeLookup()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        office().script("GET", kBarcodePath, {.reply = FakeReply{status, body}});
        QString got;
        try {
            const std::optional<BarcodeProductLookup> lookup =
                test::waitFor(ProductRepository::getProductByBarCode(QStringLiteral("7891 0+2")));
            if (!lookup) {
                got = QStringLiteral("null");
            } else {
                // A dash marks a missing number, which keeps it apart from a real zero. Whole
                // numbers print without decimals, so 2.0 reads "2".
                const auto number = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
                got = QStringLiteral("%1 q=%2 v=%3 balanca=%4")
                          .arg(lookup->produto.id.value_or(-1))
                          .arg(number(lookup->quantidadeReferencia), number(lookup->valorUnitarioReferencia))
                          .arg(int(lookup->isBalanca));
                // Read with the price engine's reader: the catalogue price rides along.
                QCOMPARE(ProductPricing::data(lookup->produto).basePrice, std::optional<double>(4.5));
            }
        } catch (const TextFailure &failure) {
            // Other exception types are not caught here and would fail the row, so every failure
            // of this lookup has to arrive as a TextFailure.
            got = failure.text();
        }
        QCOMPARE(got, expected);
        // Holds for failing rows as well: one request went out, with the blank and the plus of the
        // code encoded and a quantity of 1.
        QCOMPARE(queriesTo(kBarcodePath), QList<QByteArray>{"Filtro=7891+0%2B2&EmpresaId=1&Quantidade=1"});
    }

    void barcodeLookupTypeOfQuantity()
    {
        // The quantity is a JSON integer. The table above compares printed text, so the conversion
        // to a double is checked separately here.
        office().script("GET", kBarcodePath,
                        {.reply = FakeReply::data(Json::parse(R"([{"produto":{"id":7},"quantidadeReferencia":2}])"))});
        const auto lookup = test::waitFor(ProductRepository::getProductByBarCode(QStringLiteral("1")));
        QVERIFY(lookup);
        QCOMPARE(lookup->quantidadeReferencia, std::optional<double>(2.0));
    }

    void barcodeLookupTransportFailure()
    {
        // The connection is dropped once the request has been read, so no status arrives. The
        // lookup still reports not found, and the single recorded request shows that it does not
        // try again.
        office().script("GET", kBarcodePath, {.mode = FakeScript::Mode::dropAfterRead});
        QCOMPARE(failureOf(ProductRepository::getProductByBarCode(QStringLiteral("123"))), kNotFound);
        QCOMPARE(queriesTo(kBarcodePath).size(), 1);
    }

    // The fake finds a barcode, a product code or an id typed as digits. Only a barcode kept
    // with a reference price carries one; a product's own code answers the product alone,
    // so typing it prices the item as tapping its tile does.
    void barcodeLookupFromTheFake_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("found"); // -1: none
        QTest::addColumn<std::optional<double>>("quantity");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<bool>("scaleLabel");
        const std::optional<double> none;
        QTest::newRow("product's barcode") << "7890000001028" << qint64(102) << none << none << false;
        QTest::newRow("product code") << "6020" << qint64(602) << none << none << false;
        QTest::newRow("id") << "301" << qint64(301) << none << none << false;
        // Both reference values are set, 0.5 and 48.0, and must come through as given.
        QTest::newRow("barcode with a reference price")
            << "7890000006026" << qint64(602) << std::optional(0.5) << std::optional(48.0) << false;
        // A scale label is only flagged: the lookup finds product 602 but supplies neither
        // quantity nor price from the label.
        QTest::newRow("scale label") << "2006020024950" << qint64(602) << none << none << true;
        QTest::newRow("unknown") << "555" << qint64(-1) << none << none << false;
    }
    void barcodeLookupFromTheFake()
    {
        QFETCH(QString, code);
        QFETCH(qint64, found);
        QFETCH(std::optional<double>, quantity);
        QFETCH(std::optional<double>, price);
        QFETCH(bool, scaleLabel);
        const auto lookup = test::waitFor(ProductRepository::getProductByBarCode(code));
        // For the unknown code both sides are -1, and the checks below are skipped because there
        // is no lookup to read.
        QCOMPARE(lookup ? lookup->produto.id.value_or(0) : -1, found);
        if (lookup) {
            QCOMPARE(lookup->quantidadeReferencia, quantity);
            QCOMPARE(lookup->valorUnitarioReferencia, price);
            QCOMPARE(lookup->isBalanca, scaleLabel);
        }
    }

    void groupsDropHiddenOnesAndSendNoCompany()
    {
        const std::vector<ProdutoGrupo> groups = test::waitFor(ProductRepository::getGroups());
        QList<qint64> ids;
        for (const ProdutoGrupo &group : groups)
            ids << group.id.value_or(-1);
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 6})); // 5 is hidden from outside apps
        // One request with an empty query, so no EmpresaId is sent, unlike in the product calls.
        QCOMPARE(queriesTo(kGroupsPath), QList<QByteArray>{QByteArray()});

        office().script("GET", kGroupsPath, {.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        // The groups call lets the ErrorMap through with its status, where the barcode lookup
        // would replace it with a text.
        QCOMPARE(failureOf(ProductRepository::getGroups()), QStringLiteral("map:500"));
    }

    void withoutCompany()
    {
        globalNotifier().selectCompany(std::nullopt);
        // Drops whatever was recorded up to here, so the check for no requests covers just the
        // four calls below.
        office().clearRequests();
        QCOMPARE(failureOf(ProductRepository::getProductList(-1)), kCompanyMissing);
        QCOMPARE(failureOf(ProductRepository::getProductById(101)), kCompanyMissing);
        QCOMPARE(failureOf(ProductRepository::getProductByBalancaCode(QStringLiteral("0601"))), kCompanyMissing);
        // The barcode lookup hides the missing company behind its usual not-found text.
        QCOMPARE(failureOf(ProductRepository::getProductByBarCode(QStringLiteral("7890000001011"))), kNotFound);
        // The four calls must fail before anything is sent.
        QVERIFY(office().requests().isEmpty());
        QCOMPARE(ProductRepository::cachedListCount(), 0);

        // Groups are the account's, not a company's.
        QCOMPARE(test::waitFor(ProductRepository::getGroups()).size(), std::size_t(5));
        // The groups request is the first one recorded since the list was cleared.
        QCOMPARE(office().requests().size(), 1);
    }
};

// Supplies a main with a core application and no GUI, which is enough for the event loop the waits
// depend on. The moc include below is needed because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestProductRepository)
#include "tst_product_repository.moc"
