/*
 * Checks how a product's price is picked from its sale, table, promotion and wholesale values, and
 * how that choice is shown, stored and sent. ProductPricing::fromJson() reads a record and keeps
 * extra price data for it, which preview(), data() and itemPricePayload() use later;
 * manualProduct() and referenceProduct() return repriced copies with price data of their own. Two
 * wholesale switches are shared by all calls: configure() sets them from a configuration and a
 * company, and cleanup() turns them off again after each test. Most tests are tables whose
 * expected result is a short text or number.
 */
#include "app/core/values/format_error.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace vorda;
using records::Json;

// Makes Json usable as a column type for addColumn() and QFETCH. The macro belongs at global
// scope, so it stands before the unnamed namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Reading through ProductPricing keeps the promotion, table price and priority.
// Produto::fromJson() would give a record without them.
Produto product(const Json &json)
{
    return ProductPricing::fromJson(json);
}

// Joins the whole result into one text, such as "A 8 list 10", so a row checks type, price, list
// price and promotion mark in a single comparison. The numbers use the default six significant
// digits, so 10.0 prints as "10".
QString previewText(const PricePreview &preview)
{
    return QStringLiteral("%1 %2 list %3%4")
        .arg(preview.priceType)
        .arg(preview.price)
        .arg(preview.listPrice)
        .arg(preview.promotional() ? QStringLiteral(" promotional") : QString());
}

// Gives the message of a FormatError, or a fixed marker if the action ends normally. Any other
// exception type passes through and fails the test.
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const FormatError &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// The wholesale switches as a sign-in leaves them.
void setSwitches(bool disabled, bool byDefault)
{
    // The two switches come from different sources: the default from the company's
    // tipoPrecoPadrao, where 1 turns it on, and the disabling from the configuration.
    const Empresa company = ProductPricing::companyFromJson(Json{{"id", 1}, {"tipoPrecoPadrao", byDefault ? 1 : 0}});
    ProductPricing::configure(Json{{"desabilitarPrecoAtacado", disabled}}, company);
}

// Base case for the price table: 10 each, or 8 each from 5 units upward.
const Json kWholesaleProduct{{"id", 1}, {"valorVenda", 10}, {"atacadoValor", 8}, {"atacadoQuantidade", 5}};

} // namespace

class TestProductPricing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty configuration without a company turns both switches off. They outlive a single
    // test, so without this a later one would start with the last row's setting.
    void cleanup() { ProductPricing::configure(Json::object()); }

    // The rows pin the order of choice. A table price comes before everything else here; then
    // wholesale and promotion compete by the product's priority; the sale price is what remains
    // when neither applies.
    void preview_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("switches"); // "" none, "default" wholesale by default, "disabled"
        QTest::addColumn<QString>("expected");

        // The base product is taken by value, so adding to it leaves the original untouched for
        // the next row. Keys in extra replace existing ones, and a nullptr leaves the key present
        // with a null value.
        const auto with = [](Json json, const Json &extra) {
            json.update(extra);
            return json;
        };
        const Json w = kWholesaleProduct;

        QTest::newRow("sale price") << Json{{"valorVenda", 12.5}} << 1.0 << "" << "V 12.5 list 12.5";
        // A missing sale price is shown as 0 and is not an error.
        QTest::newRow("no price at all") << Json{{"id", 3}} << 1.0 << "" << "V 0 list 0";
        QTest::newRow("table price") << with(w, {{"valorTabelaPreco", 7.5}}) << 1.0 << "" << "T 7.5 list 10";
        QTest::newRow("table price over wholesale quantity") << with(w, {{"valorTabelaPreco", 7.5}}) << 9.0 << ""
                                                             << "T 7.5 list 10";
        QTest::newRow("table price over promotion")
            << with(w, {{"valorTabelaPreco", 7.5}, {"valorPromocao", 5}, {"prioridadePrecoPromocional", 1}}) << 1.0
            << "" << "T 7.5 list 10";
        QTest::newRow("table price over wholesale by default") << with(w, {{"valorTabelaPreco", 7.5}}) << 1.0
                                                               << "default" << "T 7.5 list 10";
        // The wholesale threshold is inclusive: 4 units still cost 10 each, 5 units cost 8 each.
        QTest::newRow("below wholesale quantity") << w << 4.0 << "" << "V 10 list 10";
        QTest::newRow("at wholesale quantity") << w << 5.0 << "" << "A 8 list 10";
        // At 5 units both wholesale (8) and the promotion are available, so the priority decides.
        // 0 and 3 pick wholesale, 1 picks the promotion, and 2 picks the lower of the two prices.
        QTest::newRow("priority 0: wholesale") << with(w, {{"valorPromocao", 9}, {"prioridadePrecoPromocional", 0}})
                                               << 5.0 << "" << "A 8 list 10";
        QTest::newRow("priority 1: promotion") << with(w, {{"valorPromocao", 9}, {"prioridadePrecoPromocional", 1}})
                                               << 5.0 << "" << "P 9 list 10 promotional";
        QTest::newRow("priority 2, promotion higher") << with(w, {{"valorPromocao", 9}, {"prioridadePrecoPromocional", 2}})
                                                      << 5.0 << "" << "A 8 list 10";
        QTest::newRow("priority 2, promotion lower")
            << with(w, {{"valorPromocao", 7.5}, {"prioridadePrecoPromocional", 2}}) << 5.0 << ""
            << "P 7.5 list 10 promotional";
        // On a tie at 8 under priority 2 the result stays wholesale: the promotion must be
        // strictly lower to win.
        QTest::newRow("priority 2, promotion equal") << with(w, {{"valorPromocao", 8}, {"prioridadePrecoPromocional", 2}})
                                                     << 5.0 << "" << "A 8 list 10";
        // A promotion of 1 is far cheaper than 8 and still loses, which shows that priority 3 does
        // not compare prices.
        QTest::newRow("priority 3: wholesale") << with(w, {{"valorPromocao", 1}, {"prioridadePrecoPromocional", 3}})
                                               << 5.0 << "" << "A 8 list 10";
        // At 4 units wholesale does not apply, so priority 0 has nothing to prefer and the
        // promotion is used.
        QTest::newRow("no wholesale: any promotion wins")
            << with(w, {{"valorPromocao", 9.99}, {"prioridadePrecoPromocional", 0}}) << 4.0 << ""
            << "P 9.99 list 10 promotional";
        // The promotion is still charged, with type P at 11, but it is not marked as promotional
        // because it does not undercut the list price of 10.
        QTest::newRow("promotion above the list price is not promotional") << with(w, {{"valorPromocao", 11}}) << 1.0
                                                                           << "" << "P 11 list 10";
        // A threshold of 0 means no wholesale by quantity, not wholesale from the first unit; even
        // 50 units cost 10 each.
        QTest::newRow("wholesale quantity 0") << with(w, {{"atacadoQuantidade", 0}}) << 50.0 << "" << "V 10 list 10";
        QTest::newRow("wholesale quantity absent") << with(w, {{"atacadoQuantidade", nullptr}}) << 50.0 << ""
                                                   << "V 10 list 10";
        // With the company default on, the threshold of 5 is ignored and a single unit already
        // costs 8.
        QTest::newRow("wholesale by default at 1") << w << 1.0 << "default" << "A 8 list 10";
        // A wholesale price of 0 counts as none, so the default cannot make a product free.
        QTest::newRow("wholesale by default, no wholesale price") << with(w, {{"atacadoValor", 0}}) << 1.0 << "default"
                                                                  << "V 10 list 10";
        QTest::newRow("wholesale disabled") << w << 5.0 << "disabled" << "V 10 list 10";
        // Disabling wins when both switches are on.
        QTest::newRow("wholesale disabled over by default") << w << 5.0 << "disabled,default" << "V 10 list 10";
        // Prices are cut to two decimals, not rounded: 10.999 becomes 10.99, and the list price is
        // cut the same way.
        QTest::newRow("prices truncated") << Json{{"valorVenda", 10.999}} << 1.0 << "" << "V 10.99 list 10.99";
    }
    void preview()
    {
        QFETCH(Json, json);
        QFETCH(double, quantity);
        QFETCH(QString, switches);
        QFETCH(QString, expected);
        // The switch names are searched for inside the text, so "disabled,default" turns both on.
        setSwitches(switches.contains(QLatin1String("disabled")), switches.contains(QLatin1String("default")));
        QCOMPARE(previewText(ProductPricing::preview(product(json), quantity)), expected);
    }

    // A product read with the record's own reader has no side data: the default record.
    void previewWithoutSideData()
    {
        // Wholesale price and quantity are fields of the record itself, so the wholesale rule
        // still works at 2 units. The promotion falls back to 0 and the base price to the record's
        // sale price.
        const Produto plain = Produto::fromJson(Json{{"valorVenda", 6.4}, {"atacadoValor", 5}, {"atacadoQuantidade", 2}});
        QCOMPARE(previewText(ProductPricing::preview(plain, 1)), QStringLiteral("V 6.4 list 6.4"));
        QCOMPARE(previewText(ProductPricing::preview(plain, 2)), QStringLiteral("A 5 list 6.4"));
        const ProductPriceData data = ProductPricing::data(plain);
        QCOMPARE(data.basePrice, std::optional<double>(6.4));
        QCOMPARE(data.valorPromocao, 0.0);
        QVERIFY(!data.precoAlteradoManualmente);
    }

    void manualAndReferenceCopies()
    {
        // Wholesale by default is on, and the source has a promotion that takes priority, so the
        // copies must show that a manual or reference price beats both.
        setSwitches(false, true);
        const Produto source = product({{"valorVenda", 10}, {"atacadoValor", 8}, {"valorPromocao", 6},
                                        {"prioridadePrecoPromocional", 1}, {"valorTabelaPreco", 0}});
        const Produto manual = ProductPricing::manualProduct(source, 4.5);
        QCOMPARE(previewText(ProductPricing::preview(manual, 10)), QStringLiteral("M 4.5 list 10"));
        // The copy's own sale price is now 4.5, so the catalogue price of 10 can be found only in
        // the base price of its price data.
        QCOMPARE(manual.valorVenda, std::optional<double>(4.5));

        const Produto reference = ProductPricing::referenceProduct(source, 12.34, QStringLiteral("2000123012340"));
        QCOMPARE(previewText(ProductPricing::preview(reference, 1)), QStringLiteral("R 12.34 list 10"));
        QCOMPARE(ProductPricing::data(reference).codigoBarrasReferencia, std::optional<QString>("2000123012340"));
        // The promotion of 6 is dropped from the copy, while the base price stays at 10.
        QCOMPARE(ProductPricing::data(reference).valorPromocao, 0.0);
        QCOMPARE(ProductPricing::data(reference).basePrice, std::optional<double>(10));

        // The catalogue price survives a copy of a copy.
        const Produto again = ProductPricing::manualProduct(reference, 3);
        QCOMPARE(ProductPricing::data(again).basePrice, std::optional<double>(10));
        // The barcode belongs to the reference price, so pricing the copy by hand drops it.
        QVERIFY(!ProductPricing::data(again).codigoBarrasReferencia);

        // A copy keeps the source's price table.
        const Produto table = product({{"valorVenda", 10}, {"valorTabelaPreco", 7.5}});
        QCOMPARE(ProductPricing::data(ProductPricing::referenceProduct(table, 9, QStringLiteral("1"))).valorTabelaPreco, 7.5);
    }

    // Copies into a vector and into the pending list must still lead to the price data of the
    // record that was read.
    void sideDataTravelsWithPlainCopies()
    {
        const Produto read = product({{"id", 4}, {"valorVenda", 10}, {"valorPromocao", 9}});
        std::vector<Produto> list{read};
        QCOMPARE(ProductPricing::data(list.front()).valorPromocao, 9.0);

        // The pending list is shared and this class's cleanup() does not touch it, so it is
        // emptied before and after use.
        localProducts().clearProductList();
        localProducts().addProduct(read, 1);
        QCOMPARE(ProductPricing::data(localProducts().items().front().product).valorPromocao, 9.0);
        localProducts().clearProductList();

        // A changed copy is another record: no price data, its own price as catalogue price.
        const Produto changed = read.copyWith(11.0);
        QCOMPARE(ProductPricing::data(changed).valorPromocao, 0.0);
        QCOMPARE(ProductPricing::data(changed).basePrice, std::optional<double>(11));

        // Repricing one value leaves the copies made before it alone.
        Produto second = read;
        // The repriced product is returned as a new record. The source, itself a plain copy of the
        // record read, must not become marked as manually priced.
        const Produto manual = ProductPricing::manualProduct(second, 1);
        QVERIFY(ProductPricing::data(manual).precoAlteradoManualmente);
        QVERIFY(!ProductPricing::data(second).precoAlteradoManualmente);
    }

    void truncate_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("2.3 stays") << 2 << 2.3 << 2.3;
        QTest::newRow("1.999") << 2 << 1.999 << 1.99;
        // Cutting goes toward zero, so -1.999 gives -1.99; rounding down would give -2.
        QTest::newRow("negative toward zero") << 2 << -1.999 << -1.99;
        QTest::newRow("0.29 stays") << 2 << 0.29 << 0.29;
        // In floating point 4.35 * 100 falls just below 435, so a bare cut would lose a cent and
        // give 4.34.
        QTest::newRow("4.35 stays") << 2 << 4.35 << 4.35;
        QTest::newRow("1.005 at 3") << 3 << 1.005 << 1.005;
        // The number of decimals is held between 0 and 4: asking for 6 keeps four digits, and
        // asking for -1 keeps none.
        QTest::newRow("6 acts as 4") << 6 << 1.234567 << 1.2345;
        QTest::newRow("-1 acts as 0") << -1 << 9.99 << 9.0;
        QTest::newRow("0") << 0 << 7.9 << 7.0;
    }
    void truncate()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(double, expected);
        // QCOMPARE allows a tiny relative difference between doubles; the test of every cent below
        // compares exactly.
        QCOMPARE(ProductPricing::truncate(decimals, value), expected);
    }

    // Every cent up to 1000.00 shows as itself: the small addend lifts the products that
    // fall a hair under the whole number (0.29 * 100 is 28.999999999999996).
    void truncateKeepsEveryCent()
    {
        // Counting in whole cents and dividing gives the double nearest to each amount. Adding
        // 0.01 repeatedly would pile up rounding errors and test other values.
        for (int cents = 0; cents <= 100000; ++cents) {
            const double value = cents / 100.0;
            if (ProductPricing::truncate(2, value) != value)
                QFAIL(qPrintable(QStringLiteral("%1 truncated to %2").arg(value, 0, 'g', 17).arg(ProductPricing::truncate(2, value), 0, 'g', 17)));
        }
    }

    // Finds how much of a product a given amount of money buys. The unit price depends on the
    // quantity and the quantity on the price, so a candidate counts only if its quantity really
    // leads back to the price used for it.
    void quantityForValue_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const Json w{{"valorVenda", 10.0}, {"atacadoValor", 8.0}, {"atacadoQuantidade", 2}};
        // Two answers fit here: 16 / 10 is 1.6, below the threshold of 2, and 16 / 8 is 2, which
        // reaches it. The sale price candidate is expected to win.
        QTest::newRow("first consistent candidate") << w << 16.0 << "1.6";
        // 24 / 10 is 2.4, which already falls in the wholesale range and so contradicts the price
        // of 10. 24 / 8 is 3 and fits.
        QTest::newRow("wholesale range") << w << 24.0 << "3";
        // 10 / 39.9 is about 0.2506. Rounding to three places would give 0.251, so the expected
        // 0.25 shows that the quantity is cut.
        QTest::newRow("kilo price") << Json{{"valorVenda", 39.9}} << 10.0 << "0.25";
        QTest::newRow("zero") << w << 0.0 << "Informe um valor maior que zero.";
        QTest::newRow("negative") << w << -1.0 << "Informe um valor maior que zero.";
        // Infinity is greater than zero, and comparisons with NaN are false, so a plain test for
        // zero or less would let both through. They get the same message as zero.
        QTest::newRow("infinity") << w << inf << "Informe um valor maior que zero.";
        QTest::newRow("not a number") << w << nan << "Informe um valor maior que zero.";
        // With no price above 0 there is nothing to divide by, so the call fails with a message
        // asking for the weight.
        QTest::newRow("every price 0") << Json{{"valorVenda", 0}, {"atacadoValor", 0}} << 5.0
                                       << "O valor não corresponde a uma faixa de preço. Informe o peso.";
        QTest::newRow("no prices") << Json{{"id", 1}} << 5.0
                                   << "O valor não corresponde a uma faixa de preço. Informe o peso.";
    }
    void quantityForValue()
    {
        QFETCH(Json, json);
        QFETCH(double, value);
        QFETCH(QString, expected);
        const Produto p = product(json);
        QString result;
        // A failure leaves the result empty, so the next line compares the error message in its
        // place.
        const QString failure = failureOf([&] { result = QString::number(ProductPricing::quantityForValue(p, value, 2, 3)); });
        QCOMPARE(failure == QLatin1String("<no failure>") ? result : failure, expected);
    }

    // The permission needed depends on how the typed price compares with the reference price:
    // equal or higher gives the ACRESC code, lower gives the DESC code.
    void manualPricePermission_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("code");
        QTest::newRow("equal") << Json{{"valorVenda", 10}} << 10.0 << "ALTVALORPRODVENDAACRESC";
        QTest::newRow("higher") << Json{{"valorVenda", 10}} << 10.01 << "ALTVALORPRODVENDAACRESC";
        QTest::newRow("lower") << Json{{"valorVenda", 10}} << 9.99 << "ALTVALORPRODVENDADESC";
        // The reference is the table price of 7.5, so 8 counts as an increase although it is below
        // the sale price of 10.
        QTest::newRow("table price is the reference") << Json{{"valorVenda", 10}, {"valorTabelaPreco", 7.5}} << 8.0
                                                      << "ALTVALORPRODVENDAACRESC";
        // A missing price counts as 0, so typing 0 is the equal case.
        QTest::newRow("no price: 0") << Json{{"id", 1}} << 0.0 << "ALTVALORPRODVENDAACRESC";
    }
    void manualPricePermission()
    {
        QFETCH(Json, json);
        QFETCH(double, price);
        QFETCH(QString, code);
        QCOMPARE(ProductPricing::manualPricePermission(product(json), price), code);
    }

    // The reference of a repriced copy stays the catalogue price, not the copy's price.
    void manualPricePermissionOfACopy()
    {
        const Produto manual = ProductPricing::manualProduct(product({{"valorVenda", 10}}), 4);
        // 5 is above the copy's price of 4 but below the catalogue price of 10, so it is a
        // discount.
        QCOMPARE(ProductPricing::manualPricePermission(manual, 5), QStringLiteral("ALTVALORPRODVENDADESC"));
    }

    // The serialized text is compared, so key order and number form are part of the expectation:
    // 10.0 must not turn into 10.
    void itemPricePayload()
    {
        setSwitches(false, true);
        const auto bytes = [](const Produto &p) { return QByteArray::fromStdString(ProductPricing::itemPricePayload(p).dump()); };
        const Produto table = product({{"valorVenda", 10}, {"valorTabelaPreco", 7.5}});
        QCOMPARE(bytes(table), QByteArray(R"({"valorUnitario":7.5,"tipoPreco":"T","precoAlteradoManualmente":false})"));
        // The source's table price stays in the copy's data, but the reference price is the one
        // sent. The barcode key is present here and left out of the other payloads.
        QCOMPARE(bytes(ProductPricing::referenceProduct(table, 12.34, QStringLiteral("2000123012340"))),
                 QByteArray(R"({"valorUnitario":12.34,"tipoPreco":"R","precoAlteradoManualmente":false,)"
                            R"("codigoBarrasReferencia":"2000123012340"})"));
        QCOMPARE(bytes(ProductPricing::manualProduct(table, 4.5)),
                 QByteArray(R"({"valorUnitario":4.5,"tipoPreco":"M","precoAlteradoManualmente":true})"));
        // A missing price is sent as null, unlike in the preview, which shows 0.
        QCOMPARE(bytes(product({{"id", 2}})),
                 QByteArray(R"({"valorUnitario":null,"tipoPreco":"V","precoAlteradoManualmente":false})"));
        // Promotions and wholesale are the back office's to apply.
        const Produto promoted = product({{"valorVenda", 10}, {"atacadoValor", 8}, {"valorPromocao", 7},
                                          {"prioridadePrecoPromocional", 1}});
        // The same product previews as promotion P at 7, while its payload below carries the sale
        // price of 10 with type V. The seller sees one and the back office receives the other.
        QCOMPARE(ProductPricing::preview(promoted, 1).priceType, QStringLiteral("P"));
        QCOMPARE(bytes(promoted), QByteArray(R"({"valorUnitario":10.0,"tipoPreco":"V","precoAlteradoManualmente":false})"));
    }

    // The price fields differ in strictness. Promotion and table price read as 0 when they are not
    // numbers, while a priority given as text raises a type error.
    void priceDataReader_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("expected"); // "promotion table priority" or "type:<key>"
        QTest::newRow("priority 2.7 reads 2") << Json{{"prioridadePrecoPromocional", 2.7}} << "0 0 2";
        // The fraction is cut toward zero, so -1.5 becomes -1 and not -2.
        QTest::newRow("priority -1.5 reads -1") << Json{{"prioridadePrecoPromocional", -1.5}} << "0 0 -1";
        QTest::newRow("priority null reads 0") << Json{{"prioridadePrecoPromocional", nullptr}} << "0 0 0";
        QTest::newRow("priority as text") << Json{{"prioridadePrecoPromocional", "1"}} << "type:prioridadePrecoPromocional";
        QTest::newRow("promotion as text reads 0") << Json{{"valorPromocao", "9.5"}, {"valorTabelaPreco", 7}} << "0 7 0";
        // A JSON true is not a number, so the table price reads as 0 and not 1.
        QTest::newRow("numbers") << Json{{"valorPromocao", 9.5}, {"valorTabelaPreco", true}} << "9.5 0 0";
        // This error concerns a field of the record itself, not of the extra price data, and it
        // comes out of the same read call.
        QTest::newRow("record type error") << Json{{"valorVenda", "10"}} << "type:valorVenda";
    }
    void priceDataReader()
    {
        QFETCH(Json, json);
        QFETCH(QString, expected);
        QString result;
        try {
            const ProductPriceData data = ProductPricing::data(product(json));
            result = QStringLiteral("%1 %2 %3").arg(data.valorPromocao).arg(data.valorTabelaPreco).arg(data.prioridadePrecoPromocional);
        } catch (const records::RecordTypeError &error) {
            // The key tells which field was refused, so a row cannot pass because of an error in
            // another field.
            result = QStringLiteral("type:") + QString::fromStdString(error.key());
        }
        QCOMPARE(result, expected);
    }

    void number_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<double>("expected");
        // The JSON library stores signed, unsigned and floating values as different kinds, and all
        // three must be accepted.
        QTest::newRow("integer") << Json(3) << 3.0;
        QTest::newRow("unsigned") << Json(3u) << 3.0;
        QTest::newRow("real") << Json(2.5) << 2.5;
        QTest::newRow("text") << Json("2.5") << 0.0;
        QTest::newRow("null") << Json(nullptr) << 0.0;
        QTest::newRow("bool") << Json(true) << 0.0;
        QTest::newRow("object") << Json::object() << 0.0;
    }
    void number()
    {
        QFETCH(Json, value);
        QFETCH(double, expected);
        QCOMPARE(ProductPricing::_number(value), expected);
        // The second form looks a key up in an object; a key that is absent gives 0, as an
        // unsuitable value does.
        QCOMPARE(ProductPricing::_number(Json{{"k", value}}, "k"), expected);
        QCOMPARE(ProductPricing::_number(Json::object(), "k"), 0.0);
    }

    void companyDefaultPriceKind_data()
    {
        // The value is kept as JSON text and parsed in the test, so that 1 and 1.0 arrive as the
        // integer and floating kinds a real document would give.
        QTest::addColumn<QByteArray>("kind"); // the JSON of "tipoPrecoPadrao"; "" absent
        QTest::addColumn<bool>("wholesale");
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("number 1.0") << QByteArray("1.0") << true;
        QTest::newRow("atacado") << QByteArray(R"("atacado")") << true;
        QTest::newRow("Atacado") << QByteArray(R"("Atacado")") << true;
        // The number 1 turns the default on, but the text "1" does not; among the texts tried here
        // only "atacado" and "Atacado" do.
        QTest::newRow("text 1") << QByteArray(R"("1")") << false;
        QTest::newRow("varejo") << QByteArray(R"("varejo")") << false;
        QTest::newRow("number 2") << QByteArray("2") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void companyDefaultPriceKind()
    {
        QFETCH(QByteArray, kind);
        QFETCH(bool, wholesale);
        // The row's name serves as the company name, which also shows that the ordinary fields are
        // still read beside the price kind.
        Json json{{"id", 10}, {"nomeFantasia", QTest::currentDataTag()}};
        if (!kind.isEmpty())
            json["tipoPrecoPadrao"] = Json::parse(kind.toStdString());
        const Empresa company = ProductPricing::companyFromJson(json);
        QCOMPARE(company.nomeFantasia, std::optional<QString>(QString::fromLatin1(QTest::currentDataTag())));
        // A plain copy is the same record and keeps the note.
        const Empresa copy = company;
        QCOMPARE(ProductPricing::companyWholesaleByDefault(copy), wholesale);
        // The switch is taken from the copy, so a company may be passed around by value before
        // configure() is called.
        ProductPricing::configure(Json::object(), copy);
        QCOMPARE(ProductPricing::wholesaleByDefault(), wholesale);
        QVERIFY(!ProductPricing::wholesaleDisabled());
    }

    // Two companies with the same fields are two records: the note of one is not the other's.
    void companyNoteBelongsToTheRecordRead()
    {
        const Empresa wholesaler = ProductPricing::companyFromJson(Json{{"id", 5}, {"tipoPrecoPadrao", 1}});
        // This one is read with the record's own reader, so no note exists for it. An equal id
        // must not be enough to find the other's.
        const Empresa sameFields = Empresa::fromJson(Json{{"id", 5}});
        QVERIFY(ProductPricing::companyWholesaleByDefault(wholesaler));
        QVERIFY(!ProductPricing::companyWholesaleByDefault(sameFields));
    }

    void configure_data()
    {
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<bool>("withCompany");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("byDefault");
        QTest::newRow("empty, no company") << QByteArray("{}") << false << false << false;
        // The switches are stored independently: disabling wholesale does not clear the company
        // default, it only outranks it when a price is chosen.
        QTest::newRow("disabled") << QByteArray(R"({"desabilitarPrecoAtacado":true})") << true << true << true;
        QTest::newRow("not disabled") << QByteArray(R"({"desabilitarPrecoAtacado":false})") << true << false << true;
        // Only a JSON true disables wholesale; the text "true" is ignored without an error.
        QTest::newRow("text true is not true") << QByteArray(R"({"desabilitarPrecoAtacado":"true"})") << false << false << false;
        // A company built directly, not through companyFromJson(), has no note, so the default
        // ends up off although a company was given.
        QTest::newRow("company never read") << QByteArray("{}") << true << false << false;
    }
    void configure()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(bool, withCompany);
        QFETCH(bool, disabled);
        QFETCH(bool, byDefault);
        // Both on first, so the row shows what configure turns off too.
        setSwitches(true, true);
        const Empresa wholesaler = ProductPricing::companyFromJson(Json{{"id", 77}, {"tipoPrecoPadrao", 1}});
        std::optional<Empresa> company;
        // currentDataTag() returns a C string, so it is compared with a QByteArray to match the
        // characters and not the addresses.
        if (withCompany)
            company = QTest::currentDataTag() == QByteArray("company never read") ? Empresa{.id = 78} : wholesaler;
        ProductPricing::configure(Json::parse(configuration.toStdString()), company);
        QCOMPARE(ProductPricing::wholesaleDisabled(), disabled);
        QCOMPARE(ProductPricing::wholesaleByDefault(), byDefault);
    }

    void readerTypeErrorsPassThrough()
    {
        // The price kind is valid here and only the id has the wrong type, so the error must come
        // from reading the record and reach the caller with its type unchanged.
        QVERIFY_THROWS_EXCEPTION(records::RecordTypeError,
                                 ProductPricing::companyFromJson(Json{{"id", "sete"}, {"tipoPrecoPadrao", 1}}));
    }
};

// No windows or input controls are used, so the test runs with a core application and needs no
// display.
QTEST_GUILESS_MAIN(TestProductPricing)
#include "tst_product_pricing.moc"
