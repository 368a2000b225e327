/*
 * Runs tables of amounts through the half-cent money comparisons and checks the answer for each
 * row. Qt Test calls a slot once per row added by the slot of the same name ending in _data. The
 * within table also drives MoneyTolerance::differs and InvoicePricing::sameReviewedValues, so a
 * change to one of the three that the others do not follow fails here. In each table the
 * not-a-number row must give the answer that reports a mismatch.
 */
#include "app/core/values/money_tolerance.h"
#include "app/data/invoice/invoice_pricing.h"

#include <QtTest>

#include <limits>

using namespace vorda;

namespace {
// Every ordered comparison with NaN is false, so a predicate's answer for it depends on how the
// comparison is written; rewriting one with the operator turned round can flip these rows.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// Half a cent, one helper, three operators. Amounts are doubles: a difference written as
// exactly 0.005 falls on whichever side the doubles put it.
class TestMoneyTolerance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void within_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("within");
        QTest::newRow("0.004 apart") << 10.0 << 10.004 << true;
        QTest::newRow("0.006 apart") << 10.0 << 10.006 << false;
        QTest::newRow("0.004 apart, other order") << 10.004 << 10.0 << true;
        // The double nearest 10.005 lies slightly above it, so the difference comes out just over
        // 0.005. In the next row the double nearest 1.005 lies slightly below, and the difference
        // stays under.
        QTest::newRow("10.00 against 10.005: outside") << 10.00 << 10.005 << false;
        QTest::newRow("1.00 against 1.005: within") << 1.00 << 1.005 << true;
        QTest::newRow("equal") << 25.3 << 25.3 << true;
        QTest::newRow("not a number") << kNaN << 10.0 << false;
    }
    void within()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, within);
        QCOMPARE(MoneyTolerance::within(a, b), within);
        // The two must be exact opposites on every row, NaN included.
        QCOMPARE(MoneyTolerance::differs(a, b), !within);
        // The sale read back after billing is compared through the same helper.
        Orcamento first;
        first.valorLiquido = a;
        Orcamento second;
        second.valorLiquido = b;
        QCOMPARE(InvoicePricing::sameReviewedValues(first, second), within);
    }

    void remains_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("remains");
        QTest::newRow("0.004") << 0.004 << false;
        QTest::newRow("0.006") << 0.006 << true;
        QTest::newRow("nothing") << 0.0 << false;
        // The sign counts: 3.00 paid too much leaves nothing to pay, although its size is far
        // beyond half a cent.
        QTest::newRow("paid over") << -3.0 << false;
        QTest::newRow("not a number") << kNaN << true;
    }
    void remains()
    {
        QFETCH(double, amount);
        QFETCH(bool, remains);
        QCOMPARE(MoneyTolerance::remains(amount), remains);
    }

    void exceeds_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("0.004 over") << 20.004 << 20.0 << false;
        QTest::newRow("0.006 over") << 20.006 << 20.0 << true;
        QTest::newRow("under") << 15.0 << 20.0 << false;
        QTest::newRow("not a number") << kNaN << 20.0 << true;
    }
    void exceeds()
    {
        QFETCH(double, value);
        QFETCH(double, limit);
        QFETCH(bool, exceeds);
        QCOMPARE(MoneyTolerance::exceeds(value, limit), exceeds);
    }

    void below_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("reference");
        QTest::addColumn<bool>("below");
        QTest::newRow("0.004 under") << 19.996 << 20.0 << false;
        QTest::newRow("0.006 under") << 19.994 << 20.0 << true;
        QTest::newRow("over") << 25.0 << 20.0 << false;
        QTest::newRow("not a number") << 20.0 << kNaN << true;
    }
    void below()
    {
        QFETCH(double, value);
        QFETCH(double, reference);
        QFETCH(bool, below);
        QCOMPARE(MoneyTolerance::below(value, reference), below);
    }
};

QTEST_GUILESS_MAIN(TestMoneyTolerance)
#include "tst_money_tolerance.moc"
