/*
 * Checks the conversions between stored codes, enum values and display texts for tables, units,
 * order types and billing actions. Where a conversion has many inputs, a slot ending in _data
 * fills a table and Qt Test runs the slot of the same name once per row, which fetches its columns
 * by name, calls the conversion and compares. The column names and types declared in the table
 * must match those fetched, or the row fails at run time. The remaining slots compare fixed pairs
 * directly, and no slot leaves state behind for another.
 */
#include "app/core/values/balanca_tipo_captura.h"
#include "app/core/values/billing_without_fiscal_action.h"
#include "app/core/values/order_types.h"
#include "app/core/values/table_status.h"
#include "app/core/values/unidade_enum.h"

#include <QtTest>

using namespace vorda;

namespace {
// A sale as the derivation sees it.
struct Sale {
    // The struct exists in this test alone, so tableStatusOf has to take the sale generically.
    // Both codes are optional because a stored sale may lack either one.
    std::optional<qint64> situacao;
    std::optional<qint64> situacaoBloqueio;
};
} // namespace

class TestCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableStatusFromSale_data();
    void tableStatusFromSale();
    void tableStatusLabels();
    void enumTexts();
    void orderTypes();
    void unidadeFromId_data();
    void unidadeFromId();
    void billingActionParse_data();
    void billingActionParse();
    void billingActionTexts();
};

void TestCodes::tableStatusFromSale_data()
{
    QTest::addColumn<bool>("hasSale");
    QTest::addColumn<std::optional<qint64>>("situacao");
    QTest::addColumn<std::optional<qint64>>("bloqueio");
    QTest::addColumn<TableStatus>("status");
    using O = std::optional<qint64>;
    // Without a sale the codes in the row go unused, since the test then builds no Sale at all.
    QTest::newRow("no sale") << false << O() << O() << TableStatus::open;
    QTest::newRow("open sale") << true << O(1) << O() << TableStatus::busy;
    // The block code decides only within situation 1: absent or 1 leaves the table busy, 2 turns
    // it to closing.
    QTest::newRow("open sale, block 1") << true << O(1) << O(1) << TableStatus::busy;
    QTest::newRow("closing requested") << true << O(1) << O(2) << TableStatus::closing;
    // Situation 4 means closing by itself, so adding block 2 changes nothing.
    QTest::newRow("situation 4") << true << O(4) << O() << TableStatus::closing;
    QTest::newRow("situation 4, block 2") << true << O(4) << O(2) << TableStatus::closing;
    QTest::newRow("billed 2") << true << O(2) << O() << TableStatus::closed;
    // Block 2 does not pull a billed sale back to closing: the situation is decided first.
    QTest::newRow("billed 6") << true << O(6) << O(2) << TableStatus::closed;
    // A sale whose situation is absent or unknown, such as 99, ends as closed and is not shown as
    // free or busy.
    QTest::newRow("situation absent") << true << O() << O() << TableStatus::closed;
    QTest::newRow("unknown situation") << true << O(99) << O() << TableStatus::closed;
}

void TestCodes::tableStatusFromSale()
{
    QFETCH(bool, hasSale);
    QFETCH(std::optional<qint64>, situacao);
    QFETCH(std::optional<qint64>, bloqueio);
    QFETCH(TableStatus, status);
    std::optional<Sale> sale;
    if (hasSale)
        sale = Sale{situacao, bloqueio};
    QCOMPARE(tableStatusOf(sale), status);
    // The same sale goes in again as a pointer, null when there is none, and must give the same
    // status. The cast makes the argument a const Sale pointer in both cases.
    QCOMPARE(tableStatusOf(sale ? &*sale : static_cast<const Sale *>(nullptr)), status);
}

void TestCodes::tableStatusLabels()
{
    QCOMPARE(tableStatusLabel(TableStatus::open), QStringLiteral("Livre"));
    QCOMPARE(tableStatusLabel(TableStatus::busy), QStringLiteral("Ocupada"));
    QCOMPARE(tableStatusLabel(TableStatus::closing), QStringLiteral("Fechamento"));
    QCOMPARE(tableStatusLabel(TableStatus::closed), QStringLiteral("Faturada"));
}

void TestCodes::enumTexts()
{
    // The text is the type name, a dot and the enumerator's name, so renaming either one changes
    // it.
    QCOMPARE(enumText(TableStatus::busy), QStringLiteral("TableStatus.busy"));
    QCOMPARE(enumText(BalancaTipoCaptura::peso), QStringLiteral("BalancaTipoCaptura.peso"));
    QCOMPARE(enumText(Modules::fastCash), QStringLiteral("Modules.fastCash"));
    QCOMPARE(enumText(UnidadeEnum::cx100), QStringLiteral("UnidadeEnum.cx100"));
    QCOMPARE(enumText(BillingWithoutFiscalAction::askPrint),
             QStringLiteral("BillingWithoutFiscalAction.askPrint"));
    // The way back takes the bare enumerator name, without the type prefix, and minds case:
    // "ticket" is found, "Ticket" gives an empty optional.
    QCOMPARE(enumFromName<Modules>(u"ticket"), std::optional<Modules>(Modules::ticket));
    QCOMPARE(enumFromName<Modules>(u"Ticket"), std::optional<Modules>());
}

void TestCodes::orderTypes()
{
    const auto &names = kTypeDescription();
    // The size is checked too, so a fifth entry fails here even if the four names below still
    // match.
    QCOMPARE(names.size(), 4);
    QCOMPARE(names.value(5), QStringLiteral("Mesa"));
    QCOMPARE(names.value(6), QStringLiteral("Ficha"));
    QCOMPARE(names.value(2), QStringLiteral("Balcão"));
    QCOMPARE(names.value(4), QStringLiteral("Comanda"));
    // These numbers are the keys of the map above: fastCash gives 2, which is listed as "Balcão".
    // A change to one side has to be made on the other.
    QCOMPARE(moduleOrderType(Modules::fastCash), 2);
    QCOMPARE(moduleOrderType(Modules::card), 4);
    QCOMPARE(moduleOrderType(Modules::table), 5);
    QCOMPARE(moduleOrderType(Modules::ticket), 6);
    // A number that belongs to no module gives an empty optional, with no default module.
    QCOMPARE(moduleForOrderType(7), std::optional<Modules>());
    // The table number is padded with zeros to three digits: 7 becomes "007", while 123 already
    // fills the width.
    QCOMPARE(numeroMesaText(7), QStringLiteral("007"));
    QCOMPARE(numeroMesaText(123), QStringLiteral("123"));
}

void TestCodes::unidadeFromId_data()
{
    QTest::addColumn<std::optional<qint64>>("id");
    QTest::addColumn<std::optional<QString>>("unit");
    using O = std::optional<qint64>;
    using T = std::optional<QString>;
    QTest::newRow("1") << O(1) << T("UN");
    QTest::newRow("2") << O(2) << T("KG");
    QTest::newRow("15 cm2") << O(15) << T("CM2");
    QTest::newRow("43") << O(43) << T("M");
    QTest::newRow("63") << O(63) << T("VD");
    // 63 and 64 lie on either side of the upper end of the known ids, 0 and -1 below the lower
    // end. Outside them the result is an empty optional, the same as for an absent id.
    QTest::newRow("64") << O(64) << T();
    QTest::newRow("0") << O(0) << T();
    QTest::newRow("-1") << O(-1) << T();
    QTest::newRow("absent") << O() << T();
}

void TestCodes::unidadeFromId()
{
    QFETCH(std::optional<qint64>, id);
    QFETCH(std::optional<QString>, unit);
    QCOMPARE(unidadeEnumFromId(id), unit);
}

void TestCodes::billingActionParse_data()
{
    // The column holds Json and not text, so that rows can also carry a number or a value without
    // content.
    QTest::addColumn<records::Json>("stored");
    QTest::addColumn<BillingWithoutFiscalAction>("action");
    QTest::newRow("nenhuma") << records::Json("nenhuma") << BillingWithoutFiscalAction::none;
    QTest::newRow("perguntar") << records::Json("perguntar") << BillingWithoutFiscalAction::askPrint;
    QTest::newRow("opcoes") << records::Json("opcoes") << BillingWithoutFiscalAction::printOptions;
    // Codes are matched with their case, and whatever is not recognised falls back to none and
    // does not fail.
    QTest::newRow("Perguntar is no code") << records::Json("Perguntar")
                                          << BillingWithoutFiscalAction::none;
    QTest::newRow("absent") << records::Json() << BillingWithoutFiscalAction::none;
    QTest::newRow("a number") << records::Json(1) << BillingWithoutFiscalAction::none;
}

void TestCodes::billingActionParse()
{
    QFETCH(records::Json, stored);
    QFETCH(BillingWithoutFiscalAction, action);
    QCOMPARE(parseBillingWithoutFiscalAction(stored), action);
    // The overload for optional text must agree with the Json one. Only string values can be
    // turned into text, so the rows with a number or no value skip this second check.
    if (stored.is_string())
        QCOMPARE(parseBillingWithoutFiscalAction(
                     std::optional<QString>(QString::fromStdString(stored.get<std::string>()))),
                 action);
}

void TestCodes::billingActionTexts()
{
    QCOMPARE(billingWithoutFiscalActionLabel(BillingWithoutFiscalAction::askPrint),
             QStringLiteral("Perguntar se imprime o pedido"));
    QCOMPARE(billingWithoutFiscalActionDescription(BillingWithoutFiscalAction::printOptions),
             QStringLiteral("Mostra as opções de impressão da venda"));
    QCOMPARE(billingWithoutFiscalActionLabel(BillingWithoutFiscalAction::none),
             QStringLiteral("Não fazer nada"));
}

// No window system is needed: this main creates a core application only. The moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
