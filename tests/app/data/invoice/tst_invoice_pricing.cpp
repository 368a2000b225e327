/*
 * Checks the rules that decide whether two readings of a sale agree and how promotion discounts
 * are read and summed. Most cases are rows of JSON that go through the same record readers the
 * program uses, so defaults for absent fields are tested along with the rule itself. The first
 * half covers comparing values, documents and customers and confirming that a sale was billed; the
 * second covers the sale and item readers, gifts and the promotion total attached to a sale.
 * Nothing here needs a server, a store or shared state, so the tests can run in any order.
 */
#include "app/data/invoice/invoice_pricing.h"
#include "app/data/invoice/item_promotion.h"

#include <QTest>

#include <limits>

using namespace vorda;
using records::Json;

// Lets Json be a column type in the data tables; it has to stand outside any namespace and before
// the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Json)

class TestInvoicePricing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameReviewedValues_data()
    {
        QTest::addColumn<Json>("a");
        QTest::addColumn<Json>("b");
        QTest::addColumn<bool>("same");
        // The tolerance is half a cent: 0.004 apart is the same value, 0.006 in the next row is
        // not.
        QTest::newRow("10.00 / 10.004") << Json{{"valorLiquido", 10.0}} << Json{{"valorLiquido", 10.004}} << true;
        QTest::newRow("10.00 / 10.006") << Json{{"valorLiquido", 10.0}} << Json{{"valorLiquido", 10.006}} << false;
        // Taken in double precision: written as 0.005 apart, the two land on either side.
        QTest::newRow("10.00 / 10.005") << Json{{"valorLiquido", 10.0}} << Json{{"valorLiquido", 10.005}} << false;
        // As a double 1.005 is slightly below its written value, so the difference stays under
        // 0.005; 10.005 is slightly above it, so that difference exceeds the limit.
        QTest::newRow("1.00 / 1.005") << Json{{"valorLiquido", 1.0}} << Json{{"valorLiquido", 1.005}} << true;
        QTest::newRow("absent is 0") << Json::object() << Json{{"valorLiquido", 0.004}, {"valorInformado", 0}} << true;
        // Both amounts must agree; an equal net value does not make up for a different informed
        // one.
        QTest::newRow("informed value differs") << Json{{"valorLiquido", 5}, {"valorInformado", 5}}
                                                << Json{{"valorLiquido", 5}, {"valorInformado", 6}} << false;
    }
    void sameReviewedValues()
    {
        QFETCH(Json, a);
        QFETCH(Json, b);
        QFETCH(bool, same);
        QCOMPARE(InvoicePricing::sameReviewedValues(Orcamento::fromJson(a), Orcamento::fromJson(b)), same);
        // Asked in both directions, because the result must not depend on which sale comes first.
        QCOMPARE(InvoicePricing::sameReviewedValues(Orcamento::fromJson(b), Orcamento::fromJson(a)), same);
    }

    // Even a sale compared with itself must differ here. Comparisons with NaN are false and
    // infinity minus infinity is NaN, so a rule written as "differs if the gap is too large" would
    // wrongly call these the same.
    void notANumberDiffers()
    {
        Orcamento a;
        a.valorLiquido = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!InvoicePricing::sameReviewedValues(a, a));
        a.valorLiquido = std::numeric_limits<double>::infinity();
        QVERIFY(!InvoicePricing::sameReviewedValues(a, a));
    }

    void normalizeDocument_data()
    {
        QTest::addColumn<QString>("text"); // "<absent>" for none
        QTest::addColumn<QString>("expected");
        // Punctuation goes, letters stay and are made upper-case, so a document containing letters
        // keeps them.
        QTest::newRow("company") << "12.345.678/0001-9a" << "1234567800019A";
        QTest::newRow("person with blanks") << " 529.982.247-25 " << "52998224725";
        // Accented letters are dropped, not turned into plain ones: ç, ã and the hyphen go,
        // leaving "o1" and then "O1".
        QTest::newRow("accents go") << "ção-1" << "O1";
        QTest::newRow("absent") << "<absent>" << "";
    }
    void normalizeDocument()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QString> given = text == QLatin1String("<absent>") ? std::nullopt : std::optional(text);
        QCOMPARE(InvoicePricing::normalizeDocument(given), expected);
    }

    void sameCustomer_data()
    {
        QTest::addColumn<Json>("a");
        QTest::addColumn<Json>("b");
        QTest::addColumn<bool>("same");
        // Two sales without a customer count as having the same one.
        QTest::newRow("no customer") << Json::object() << Json::object() << true;
        // Documents are compared after normalizing, so punctuation makes no difference.
        QTest::newRow("document written apart") << Json{{"clienteId", 3}, {"clienteCnpjCpf", "529.982.247-25"}}
                                                << Json{{"clienteId", 3}, {"clienteCnpjCpf", "52998224725"}} << true;
        QTest::newRow("other id") << Json{{"clienteId", 3}} << Json{{"clienteId", 4}} << false;
        QTest::newRow("id on one side") << Json{{"clienteId", 3}} << Json::object() << false;
        // With no id on either side the documents alone decide.
        QTest::newRow("other document") << Json{{"clienteCnpjCpf", "1"}} << Json{{"clienteCnpjCpf", "2"}} << false;
    }
    void sameCustomer()
    {
        QFETCH(Json, a);
        QFETCH(Json, b);
        QFETCH(bool, same);
        QCOMPARE(InvoicePricing::sameCustomer(Orcamento::fromJson(a), Orcamento::fromJson(b)), same);
    }

    void confirmsInvoicing_data()
    {
        QTest::addColumn<Json>("reread");
        QTest::addColumn<bool>("confirms");
        // The value is compared with the half-cent tolerance, so 20.001 still confirms a sale of
        // 20.
        QTest::newRow("billed, same") << Json{{"situacao", 2}, {"clienteId", 3}, {"valorLiquido", 20.001}} << true;
        // Billed together with its fiscal note: billed all the same, so an uncertain bill
        // that the back office took is not billed a second time.
        QTest::newRow("billed as 6") << Json{{"situacao", 6}, {"clienteId", 3}, {"valorLiquido", 20}} << true;
        // This status does not count as billed, although customer and value both match.
        QTest::newRow("closing") << Json{{"situacao", 4}, {"clienteId", 3}, {"valorLiquido", 20}} << false;
        QTest::newRow("still open") << Json{{"situacao", 1}, {"clienteId", 3}, {"valorLiquido", 20}} << false;
        QTest::newRow("other customer") << Json{{"situacao", 2}, {"clienteId", 4}, {"valorLiquido", 20}} << false;
        QTest::newRow("other value") << Json{{"situacao", 2}, {"clienteId", 3}, {"valorLiquido", 21}} << false;
    }
    void confirmsInvoicing()
    {
        QFETCH(Json, reread);
        QFETCH(bool, confirms);
        // The expected sale still has status 1: only the status of the reread sale is judged,
        // while customer and value must match between the two.
        const Orcamento expected = Orcamento::fromJson(Json{{"situacao", 1}, {"clienteId", 3}, {"valorLiquido", 20}});
        QCOMPARE(InvoicePricing::confirmsInvoicing(expected, Orcamento::fromJson(reread)), confirms);
    }

    void saleReaderDocument_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("document"); // "<absent>" for none
        QTest::newRow("upper-case key only") << Json{{"clienteCNPJCPF", "123"}} << "123";
        // When both spellings hold a value, "clienteCnpjCpf" wins.
        QTest::newRow("both keys") << Json{{"clienteCnpjCpf", "456"}, {"clienteCNPJCPF", "123"}} << "456";
        // A null counts as absent here, so the other spelling is used.
        QTest::newRow("null takes the other") << Json{{"clienteCnpjCpf", nullptr}, {"clienteCNPJCPF", "123"}} << "123";
        QTest::newRow("neither") << Json{{"id", 1}} << "<absent>";
    }
    void saleReaderDocument()
    {
        QFETCH(Json, json);
        QFETCH(QString, document);
        // Kept to show that the reader does not write the chosen document back into the caller's
        // JSON.
        const Json before = json;
        const Orcamento sale = InvoicePricing::fromJson(json);
        QCOMPARE(sale.clienteCnpjCpf.value_or(QStringLiteral("<absent>")), document);
        QVERIFY(json == before);
    }

    void saleReaderTypeErrors()
    {
        // The second spelling is held to the same type as the first: a number is refused, not
        // converted to text.
        QVERIFY_THROWS_EXCEPTION(records::RecordTypeError, InvoicePricing::fromJson(Json{{"clienteCNPJCPF", 123}}));
        QVERIFY_THROWS_EXCEPTION(records::RecordTypeError, InvoicePricing::fromJson(Json::array()));
    }

    void itemPromotionReader()
    {
        // Promotion fields of the wrong type do not throw, unlike the document above: the text "1"
        // reads as 0 and the text "true" as false, while the whole number 7 is accepted as 7.0.
        const OrcamentoItem item = ItemPromotion::fromJson(Json{{"id", 1}, {"descontoPromocional", 2.5},
                                                                {"descontoPrecoFixo", "1"}, {"valorUnitarioPromocional", 7},
                                                                {"precoAlteradoManualmente", "true"}});
        const ItemPromotion promotion = ItemPromotion::of(item);
        QCOMPARE(promotion.descontoPromocional, 2.5);
        QCOMPARE(promotion.descontoPrecoFixo, 0.0);
        QCOMPARE(promotion.valorUnitarioPromocional, 7.0);
        QVERIFY(!promotion.precoAlteradoManualmente);
        QVERIFY(ItemPromotion::of(ItemPromotion::fromJson(Json{{"precoAlteradoManualmente", true}})).precoAlteradoManualmente);
        // An item read by the plain reader has none.
        QCOMPARE(ItemPromotion::of(OrcamentoItem::fromJson(Json{{"descontoPromocional", 2.5}})).descontoPromocional, 0.0);
    }

    // A gift needs a promotion discount above 0, a net value that is present and 0, and an item
    // that is not cancelled. The rows after the first each break one of these.
    void isGift_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("gift");
        QTest::newRow("given away") << Json{{"descontoPromocional", 5}, {"valorLiquido", 0}} << true;
        // An absent net value is not taken as 0, so an item without one is not reported as given
        // away.
        QTest::newRow("net value absent") << Json{{"descontoPromocional", 5}} << false;
        QTest::newRow("paid for") << Json{{"descontoPromocional", 5}, {"valorLiquido", 0.01}} << false;
        QTest::newRow("no discount") << Json{{"descontoPromocional", 0}, {"valorLiquido", 0}} << false;
        QTest::newRow("cancelled") << Json{{"descontoPromocional", 5}, {"valorLiquido", 0}, {"cancelado", true}} << false;
    }
    void isGift()
    {
        QFETCH(Json, json);
        QFETCH(bool, gift);
        QCOMPARE(ItemPromotion::isGift(ItemPromotion::fromJson(json)), gift);
    }

    void promotionTotal()
    {
        // Two of the four count: 2.5 + 1.25 = 3.75. The 9 belongs to a cancelled item, and the 4
        // went through the plain reader, which keeps no promotion.
        std::vector<OrcamentoItem> items{
            ItemPromotion::fromJson(Json{{"descontoPromocional", 2.5}}),
            ItemPromotion::fromJson(Json{{"descontoPromocional", 1.25}, {"cancelado", false}}),
            ItemPromotion::fromJson(Json{{"descontoPromocional", 9}, {"cancelado", true}}),
            OrcamentoItem::fromJson(Json{{"descontoPromocional", 4}}),
        };
        Orcamento sale = InvoicePricing::fromJson(Json{{"id", 5}});
        // Before items are attached there is no total at all, which differs from the 0 given by an
        // empty list below.
        QVERIFY(!InvoicePricing::discount(sale));
        InvoicePricing::attachItems(sale, items);
        QCOMPARE(InvoicePricing::discount(sale), std::optional<double>(3.75));

        // A plain copy is the same sale; copyWith makes another.
        const Orcamento copy = sale;
        QCOMPARE(InvoicePricing::discount(copy), std::optional<double>(3.75));
        QVERIFY(!InvoicePricing::discount(sale.copyWith({.observacoes = QStringLiteral("sem gelo")})));

        // A later attach replaces the total; no items give 0.
        InvoicePricing::attachItems(sale, {});
        QCOMPARE(InvoicePricing::discount(sale), std::optional<double>(0.0));
        // The copy made earlier keeps 3.75, so attaching must give this sale a new total and not
        // alter one shared with its copies.
        QCOMPARE(InvoicePricing::discount(copy), std::optional<double>(3.75));
    }
};

QTEST_GUILESS_MAIN(TestInvoicePricing)
#include "tst_invoice_pricing.moc"
