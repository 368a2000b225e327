/*
 * Checks that typed text is read as a decimal with either a comma or a point, and that text which
 * is not wholly one finite number gives no value. A table of texts drives the main slot. A further
 * slot repeats a few reads after switching the C library's numeric locale, a setting of the whole
 * process that it puts back when it ends.
 */
#include "app/core/values/decimal_reader.h"

#include <QtTest>

#include <clocale>

using namespace vorda;

// The reader every screen and flow uses for a typed decimal (the quantity field, the
// converter, the pending list's dialogs, the quantity list and the search's "5*").
class TestDecimalReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void readsTheSameUnderTheStationsLocale();
};

void TestDecimalReader::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "1,5" << true << 1.5;
    QTest::newRow("decimal point") << "1.5" << true << 1.5;
    QTest::newRow("blanks around") << "  0,75 " << true << 0.75;
    QTest::newRow("whole") << "7" << true << 7.0;
    QTest::newRow("bare fraction") << ",5" << true << 0.5;
    QTest::newRow("trailing point") << "2," << true << 2.0;
    QTest::newRow("negative") << "-1,25" << true << -1.25;
    QTest::newRow("plus sign") << "+2" << true << 2.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blank") << "   " << false << 0.0;
    QTest::newRow("comma alone") << "," << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << false << 0.0;
    // Point and comma both count as decimal separators, so "1.234,5" has two of them and is
    // refused. It is not read as 1234.5.
    QTest::newRow("thousands and decimals") << "1.234,5" << false << 0.0;
    QTest::newRow("letters after") << "12abc" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("two signs") << "+-2" << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    // The largest double is about 1.8e308, so 1e400 would overflow to infinity. It is refused,
    // like "inf" typed as such.
    QTest::newRow("too large") << "1e400" << false << 0.0;
    // These are the Arabic-Indic digits for 12, which are digits in Unicode but not ASCII ones.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << false << 0.0;
    QTest::newRow("blank inside") << "1 5" << false << 0.0;
}

void TestDecimalReader::read()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(double, value);
    const std::optional<double> read = DecimalReader::read(text);
    // A failed QCOMPARE returns from the slot, so the value below is dereferenced only when there
    // is one.
    QCOMPARE(read.has_value(), reads);
    if (reads)
        QCOMPARE(*read, value);
}

// Whatever the C library's numeric locale is (a station's is pt_BR.UTF-8, where strtod
// stops at a point), the reader gives the same numbers.
void TestDecimalReader::readsTheSameUnderTheStationsLocale()
{
    // The name is copied because the pointer setlocale returns may be overwritten by the next
    // call.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    // A null result means the locale is not installed. Nothing has changed then, so the slot can
    // skip before the restoring guard exists.
    if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        QSKIP("pt_BR.UTF-8 is not generated on this machine (scripts/install-deps generates it)");
    // The guard also runs when a comparison below fails and returns early, so the locale does not
    // leak into later code.
    const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, before.constData()); });
    QCOMPARE(DecimalReader::read(QStringLiteral("1.5")), std::optional<double>(1.5));
    QCOMPARE(DecimalReader::read(QStringLiteral("1,5")), std::optional<double>(1.5));
    QCOMPARE(DecimalReader::read(QStringLiteral("0,450")), std::optional<double>(0.45));
}

QTEST_GUILESS_MAIN(TestDecimalReader)
#include "tst_decimal_reader.moc"
