/*
 * Checks the quantity typed for a measured item: how many decimals it may have, how its text is
 * read, what total it gives and which text the field starts with. Parsing and the total report a
 * refusal by throwing a FormatError, which a small helper turns into its message so that a table
 * can hold the expected text beside the value. Several rows break two rules at once and so fix the
 * order in which the rules are checked. The last slot repeats some calls under another numeric
 * locale, which it restores when it ends.
 */
#include "app/core/values/format_error.h"
#include "app/core/values/measured_quantity.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace vorda;

namespace {
// These are compared with the error messages character by character, so a change in wording has to
// be made here as well.
const QString kNotPositive = QStringLiteral("Informe uma quantidade maior que zero.");
const QString kThreeDecimals = QStringLiteral("Informe a quantidade com até 3 casas decimais.");
const QString kQuantityLimit = QStringLiteral("A quantidade excede o limite da venda.");
const QString kTotalLimit = QStringLiteral("O total excede o limite da venda. Confira o peso.");

// The failure text of a call, or none when it passed.
template <typename Call>
std::optional<QString> failureOf(Call call)
{
    // Only FormatError is turned into text. Another exception type goes through to Qt Test and
    // fails the run, so it cannot pass for an expected refusal.
    try {
        call();
    } catch (const FormatError &error) {
        return error.message();
    }
    return std::nullopt;
}
} // namespace

class TestMeasuredQuantity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decimals_data();
    void decimals();
    void parse_data();
    void parse();
    void subtotal_data();
    void subtotal();
    void initialText_data();
    void initialText();
    void texts();
    void sameUnderTheStationsLocale();
};

void TestMeasuredQuantity::decimals_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<bool>("isKg");
    QTest::addColumn<int>("decimals");
    // KG raises the configured number to at least 3. For other units 2 stays 2. Either way the
    // result is held between 0 and 4, so 5 gives 4 and -1 gives 0.
    QTest::newRow("2, KG") << 2 << true << 3;
    QTest::newRow("2, M") << 2 << false << 2;
    QTest::newRow("5, KG") << 5 << true << 4;
    QTest::newRow("5, M") << 5 << false << 4;
    QTest::newRow("0, M") << 0 << false << 0;
    QTest::newRow("-1, M") << -1 << false << 0;
    QTest::newRow("3, KG") << 3 << true << 3;
}

void TestMeasuredQuantity::decimals()
{
    QFETCH(int, configured);
    QFETCH(bool, isKg);
    QFETCH(int, decimals);
    QCOMPARE(MeasuredQuantity::decimals(configured, isKg), decimals);
}

void TestMeasuredQuantity::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("failure");
    // Zeros at the end are left out of the count: "1,5000" has one decimal, within the 3 allowed.
    QTest::newRow("trailing zeros do not count") << "1,5000" << 3 << 1.5 << QString();
    QTest::newRow("point and blanks") << " 2.25 " << 3 << 2.25 << QString();
    QTest::newRow("whole") << "7" << 0 << 7.0 << QString();
    QTest::newRow("bare fraction") << ",5" << 1 << 0.5 << QString();
    QTest::newRow("four decimals with 3") << "0,3505" << 3 << 0.0 << kThreeDecimals;
    // Both "1e3" and "+2" stand for positive numbers, so they pass the check for zero and fail on
    // their form, with the message about decimals. "-1" fails earlier, as not positive.
    QTest::newRow("exponent form") << "1e3" << 3 << 0.0 << kThreeDecimals;
    QTest::newRow("signed") << "+2" << 3 << 0.0 << kThreeDecimals;
    QTest::newRow("zero") << "0" << 3 << 0.0 << kNotPositive;
    QTest::newRow("zero with decimals") << "0,000" << 3 << 0.0 << kNotPositive;
    QTest::newRow("letters") << "abc" << 3 << 0.0 << kNotPositive;
    QTest::newRow("negative") << "-1" << 3 << 0.0 << kNotPositive;
    // Text that cannot be read as a number gets the same message as zero, so the user sees one
    // text for both.
    QTest::newRow("empty") << "" << 3 << 0.0 << kNotPositive;
    QTest::newRow("comma alone") << "," << 3 << 0.0 << kNotPositive;
    QTest::newRow("two separators") << "1,2,3" << 3 << 0.0 << kNotPositive;
    QTest::newRow("infinity") << "inf" << 3 << 0.0 << kNotPositive;
    QTest::newRow("not a number") << "nan" << 3 << 0.0 << kNotPositive;
    // The limit itself is already refused: a quantity must be below 1e14.
    QTest::newRow("1e14") << "100000000000000" << 3 << 0.0 << kQuantityLimit;
    // This text also has four decimals, yet the limit's message is expected, so the limit is
    // checked before the decimals are counted.
    QTest::newRow("1e14 with decimals") << "100000000000000,5555" << 3 << 0.0 << kQuantityLimit;
    QTest::newRow("just below 1e14") << "99999999999999" << 3 << 99999999999999.0 << QString();
}

void TestMeasuredQuantity::parse()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, failure);
    double parsed = 0;
    // parsed is set only when the call returns normally. After a refusal it keeps its 0, so it is
    // compared only in rows that expect no failure.
    const std::optional<QString> failed = failureOf([&] { parsed = MeasuredQuantity::parse(text, decimals); });
    QCOMPARE(failed.value_or(QString()), failure);
    if (failure.isEmpty())
        QCOMPARE(parsed, value);
}

void TestMeasuredQuantity::subtotal_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("passes");
    QTest::newRow("ordinary") << 1.234 << 49.9 << true;
    // 2 x 5e9 is exactly 1e10, and the total must stay below that.
    QTest::newRow("total reaches 1e10") << 2.0 << 5e9 << false;
    QTest::newRow("total just below 1e10") << 1.0 << 9999999999.99 << true;
    // A quantity that parse accepts can still fail here: at 0.01 the total is about 1e12, far
    // above the limit.
    QTest::newRow("quantity just below the limit at a cent") << 99999999999999.0 << 0.01 << false;
    QTest::newRow("infinite") << 1.0 << std::numeric_limits<double>::infinity() << false;
    // Comparisons with NaN are false, so a plain test for reaching the limit would let it through.
    // It has to be refused separately.
    QTest::newRow("not a number") << 1.0 << std::numeric_limits<double>::quiet_NaN() << false;
    // The limit holds for the size of the total whatever its sign: -1e10 is refused as well.
    QTest::newRow("large negative") << 2.0 << -5e9 << false;
}

void TestMeasuredQuantity::subtotal()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(bool, passes);
    double total = 0;
    const std::optional<QString> failed = failureOf([&] { total = MeasuredQuantity::subtotal(quantity, price); });
    QCOMPARE(failed.value_or(QString()), passes ? QString() : kTotalLimit);
    // The total is the plain product, not rounded to cents. QCOMPARE allows doubles a tiny
    // relative difference.
    if (passes)
        QCOMPARE(total, quantity * price);
}

void TestMeasuredQuantity::initialText_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("text");
    // The field starts with a point, not a comma, and is filled with zeros up to the decimals
    // asked for.
    QTest::newRow("1 with 3") << 3 << 1.0 << "1.000";
    // Decimals beyond those asked for are kept, because cutting them would change the quantity
    // without notice.
    QTest::newRow("too many decimals kept as asked") << 3 << 1.23456 << "1.23456";
    QTest::newRow("2.5 with 2") << 2 << 2.5 << "2.50";
    // 0.1 + 0.2 is 0.30000000000000004 as a double. At 15 significant digits that is 0.3, which is
    // then padded to "0.300".
    QTest::newRow("binary noise cut at 15 digits") << 3 << (0.1 + 0.2) << "0.300";
    QTest::newRow("whole with 0") << 0 << 3.0 << "3";
    // Zero and negative values are written without padding: "0" and "-2", though 3 decimals were
    // asked for.
    QTest::newRow("zero is no quantity") << 3 << 0.0 << "0";
    QTest::newRow("negative multiplier") << 3 << -2.0 << "-2";
    // Very large and very small values take the exponent form with 15 significant digits. The
    // exponent has no leading zero, so it is "e-7" where C's printf would write "e-07".
    QTest::newRow("huge") << 3 << 1e20 << "1.00000000000000e+20";
    QTest::newRow("tiny") << 3 << 1e-7 << "1.00000000000000e-7";
}

void TestMeasuredQuantity::initialText()
{
    QFETCH(int, decimals);
    QFETCH(double, quantity);
    QFETCH(QString, text);
    QCOMPARE(MeasuredQuantity::initialText(decimals, quantity), text);
}

void TestMeasuredQuantity::texts()
{
    QCOMPARE(MeasuredQuantity::withComma(1.5, 3), QStringLiteral("1,500"));
    QCOMPARE(MeasuredQuantity::withPoint(1.5, 3), QStringLiteral("1.500"));
    QCOMPARE(MeasuredQuantity::withComma(9.98, 2), QStringLiteral("9,98"));
    QCOMPARE(MeasuredQuantity::withComma(2.0, 0), QStringLiteral("2"));
    // Here 1.2345 gives 1,234 and not 1,235, so these texts do not lift a written tie the way
    // money texts do.
    QCOMPARE(MeasuredQuantity::withComma(1.2345, 3), QStringLiteral("1,234"));
}

// A station runs under pt_BR.UTF-8, where the C library reads "1.5" as 1 and writes 1.5
// as "1,500": the quantity read and the field's first text must not change there.
void TestMeasuredQuantity::sameUnderTheStationsLocale()
{
    // Copied at once, since the next setlocale call may overwrite the text behind the returned
    // pointer.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        QSKIP("pt_BR.UTF-8 is not generated on this machine (scripts/install-deps generates it)");
    // Restores the locale on every way out from here, including the early return of a failed
    // comparison.
    const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, before.constData()); });
    QCOMPARE(MeasuredQuantity::parse(QStringLiteral("1,5"), 3), 1.5);
    QCOMPARE(MeasuredQuantity::parse(QStringLiteral("0.450"), 3), 0.45);
    QCOMPARE(MeasuredQuantity::initialText(3, 1.5), QStringLiteral("1.500"));
    // This and the next line take the other two ways of writing the text, extra decimals kept and
    // exponent form, since each could pick up the locale's comma on its own.
    QCOMPARE(MeasuredQuantity::initialText(3, 1.23456), QStringLiteral("1.23456"));
    QCOMPARE(MeasuredQuantity::initialText(3, 1e20), QStringLiteral("1.00000000000000e+20"));
}

// With an application object, as in the station: Qt then applies the environment's locale
// to the C library, and the suite's run under pt_BR.UTF-8 shows a number read through it.
QTEST_GUILESS_MAIN(TestMeasuredQuantity)
#include "tst_measured_quantity.moc"
