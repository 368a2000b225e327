/*
 * Drives the date filter and its period dialog with simulated clicks and keys and compares the
 * dates that come out with fixed ranges. The DateRange arithmetic is checked first, without a
 * window. The widget tests then build an overlay harness and an Owner with a frozen clock, open
 * the dialog through openDialog, pick days with clickDay or press a preset button, and read the
 * outcome from the Owner's records and the picker's state. One test swaps the dialog for a stub to
 * see what it is asked for. An open dialog is a second route above the page, so a route count of 1
 * means it has closed.
 */
#include "support/real_look.h"
#include "app/shared/date_filter/app_date_picker.h"
#include "app/shared/date_filter/range_calendar.h"
#include "design/atoms/app_buttons.h"
#include "design/overlays/overlay_harness.h"
#include "support/async_wait.h"

#include <QApplication>
#include <QtTest>

using namespace vorda;

namespace {

// Without hour and minute this gives midnight, so an expected range such as at(2024, 2, 1) matches
// only a date whose time of day was dropped.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// A filter as an owner holds it: counts the calls and keeps the dates it was given.
struct Owner
{
    int todayCalls = 0;
    QList<DateRange> periods;
    AppDatePicker *picker = nullptr;

    // Both callbacks capture this Owner's address, so an Owner must stay where it was built: a
    // copy would leave the picker counting into the old object.
    Owner(test::OverlayHarness &h, std::optional<QColor> accent, QDateTime now)
    {
        picker = new AppDatePicker([this] { ++todayCalls; },
                                   [this](QDateTime start, QDateTime end) -> QCoro::Task<void> {
                                       periods.append({start, end});
                                       co_return;
                                   },
                                   accent);
        // The clock returns the same moment on each call, so presets and today give the same dates
        // on whatever day the tests run.
        picker->setClock([now] { return now; });
        h.place(picker, QRect(24, 24, 640, 44));
    }
};

// Opens the dialog as a user would, through the chip, and returns its content. It gives null
// unless exactly two routes exist afterwards, the page and the dialog, which is why callers check
// the result before using it.
PeriodPickerContent *openDialog(test::OverlayHarness &h, Owner &owner)
{
    QTest::mouseClick(owner.picker->periodChip(), Qt::LeftButton);
    if (h.nav->routes().size() != 2)
        return nullptr;
    return h.nav->topRoute()->content()->findChild<PeriodPickerContent *>();
}

// Pages the calendar until the month of the date shows, then clicks its cell. Months are compared
// by their first day: from December 2026 to 28/11/2026, 2026-12-01 is later than 2026-11-01, so
// one click goes back. The paging must come first, because the cell is looked up in the month on
// display.
void clickDay(RangeCalendar *calendar, const QDate &date)
{
    while (calendar->displayedMonth() > QDate(date.year(), date.month(), 1))
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->previousButtonRect().center());
    while (calendar->displayedMonth() < QDate(date.year(), date.month(), 1))
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->nextButtonRect().center());
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(date).center());
}

} // namespace

class TestAppDatePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the tests, and a failure here stops them all, so no test
    // measures or draws with the wrong look.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
    }

    // Both ends of a month are midnights: the range ends at 00:00 of its last day, not at 23:59 or
    // on the first of the next month.
    void currentMonth_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DateRange>("expected");
        QTest::newRow("leap February ends on the 29th")
            << at(2024, 2, 10, 15, 30) << DateRange{at(2024, 2, 1), at(2024, 2, 29)};
        // One minute before March, the month must still be February, and the late hour must not
        // leak into either end.
        QTest::newRow("common February ends on the 28th")
            << at(2026, 2, 28, 23, 59) << DateRange{at(2026, 2, 1), at(2026, 2, 28)};
        QTest::newRow("December ends on the 31st") << at(2026, 12, 31, 22) << DateRange{at(2026, 12, 1), at(2026, 12, 31)};
        QTest::newRow("the first of January") << at(2027, 1, 1, 0, 5) << DateRange{at(2027, 1, 1), at(2027, 1, 31)};
    }
    void currentMonth()
    {
        QFETCH(QDateTime, now);
        QFETCH(DateRange, expected);
        QCOMPARE(DateRange::currentMonth(now), expected);
    }

    // The seven days include today, so the start lies six days back: 3 January minus 6 is 28
    // December of the year before.
    void lastDays_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DateRange>("expected");
        QTest::newRow("the 3rd of January reaches into December")
            << at(2027, 1, 3, 9) << DateRange{at(2026, 12, 28), at(2027, 1, 3)};
        QTest::newRow("the 1st of January") << at(2027, 1, 1, 18) << DateRange{at(2026, 12, 26), at(2027, 1, 1)};
        // Going six days back from 1 March 2024 passes the 29th and lands on 24 February; in a
        // common year it would be the 23rd.
        QTest::newRow("the 1st of March after a leap February")
            << at(2024, 3, 1, 12) << DateRange{at(2024, 2, 24), at(2024, 3, 1)};
    }
    void lastDays()
    {
        QFETCH(QDateTime, now);
        QFETCH(DateRange, expected);
        QCOMPARE(DateRange::lastDays(now), expected);
    }

    // Swaps the ends only when they are reversed; a range already in order must come back
    // unchanged.
    void normalized()
    {
        const DateRange reversed{at(2026, 12, 20), at(2026, 12, 5)};
        QCOMPARE(reversed.normalized(), (DateRange{at(2026, 12, 5), at(2026, 12, 20)}));
        const DateRange ordered{at(2026, 12, 5), at(2026, 12, 20)};
        QCOMPARE(ordered.normalized(), ordered);
    }

    // The text column fixes the display format too: two-digit day, month and year, with two spaces
    // on either side of an en dash.
    void appliesAPickedPeriod_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("second");
        QTest::addColumn<DateRange>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("end picked before the start: put in order")
            << QDate(2026, 12, 20) << QDate(2026, 12, 5) << DateRange{at(2026, 12, 5), at(2026, 12, 20)}
            << QStringLiteral("05/12/26  \u2013  20/12/26");
        // An invalid second date tells the test to click one day only, and the confirmed period
        // then starts and ends on that day.
        QTest::newRow("one day: start equals end")
            << QDate(2026, 12, 9) << QDate() << DateRange{at(2026, 12, 9), at(2026, 12, 9)}
            << QStringLiteral("09/12/26  \u2013  09/12/26");
        // The dialog opens on December 2026, so clickDay goes back one month for the first day and
        // forward two for the second.
        QTest::newRow("across the turn of the year")
            << QDate(2026, 11, 28) << QDate(2027, 1, 2) << DateRange{at(2026, 11, 28), at(2027, 1, 2)}
            << QStringLiteral("28/11/26  \u2013  02/01/27");
    }
    void appliesAPickedPeriod()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, second);
        QFETCH(DateRange, expected);
        QFETCH(QString, text);
        test::OverlayHarness h(QSize(1200, 800));
        // The clock stands at 14:30 while the expected dates are midnights, so a time of day
        // carried into the period would fail the comparison.
        Owner owner(h, std::nullopt, at(2026, 12, 17, 14, 30));
        PeriodPickerContent *content = openDialog(h, owner);
        QVERIFY(content);
        clickDay(content->calendar(), first);
        if (second.isValid())
            clickDay(content->calendar(), second);
        // Return goes to whatever widget holds the focus, so this also proves that the dialog
        // takes it after clicks in the calendar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(h.nav->routes().size(), std::size_t(1));
        // Comparing the whole list checks the dates and also that the owner was told exactly once.
        QCOMPARE(owner.periods, QList<DateRange>{expected});
        // Today and a period exclude each other: choosing a period moves the selected look from
        // one chip to the other and shows the period text.
        QVERIFY(!owner.picker->isToday());
        QVERIFY(owner.picker->periodChip()->isSelected());
        QVERIFY(!owner.picker->todayChip()->isSelected());
        QVERIFY(owner.picker->periodDisplay()->isVisible());
        QCOMPARE(owner.picker->periodText(), text);
    }

    // A preset needs no confirming key. Its button closes the dialog and reports a range worked
    // out from the clock alone.
    void presetsCloseAtOnce_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DateRange>("expected");
        QTest::newRow("current month in a leap February")
            << QStringLiteral("presetCurrentMonth") << at(2024, 2, 10, 11) << DateRange{at(2024, 2, 1), at(2024, 2, 29)};
        QTest::newRow("current month in December")
            << QStringLiteral("presetCurrentMonth") << at(2026, 12, 17, 11) << DateRange{at(2026, 12, 1), at(2026, 12, 31)};
        QTest::newRow("last 7 days on the 3rd of January")
            << QStringLiteral("presetLastDays") << at(2027, 1, 3, 8) << DateRange{at(2026, 12, 28), at(2027, 1, 3)};
    }
    void presetsCloseAtOnce()
    {
        QFETCH(QString, preset);
        QFETCH(QDateTime, now);
        QFETCH(DateRange, expected);
        test::OverlayHarness h(QSize(1200, 800));
        Owner owner(h, std::nullopt, now);
        PeriodPickerContent *content = openDialog(h, owner);
        QVERIFY(content);
        // A day picked first does not matter: the preset answers on its own.
        clickDay(content->calendar(), now.date().addDays(-1));
        // The button is found by its object name, taken from the data row, so one test body serves
        // both presets.
        QTest::mouseClick(content->findChild<AppTintedButton *>(preset), Qt::LeftButton);
        QCOMPARE(h.nav->routes().size(), std::size_t(1));
        QCOMPARE(owner.periods, QList<DateRange>{expected});
    }

    // Covers Esc from both starting states: with today selected, and with a period already
    // applied.
    void escChangesNothing()
    {
        test::OverlayHarness h(QSize(1200, 800));
        Owner owner(h, std::nullopt, at(2026, 12, 17, 14, 30));
        PeriodPickerContent *content = openDialog(h, owner);
        QVERIFY(content);
        clickDay(content->calendar(), QDate(2026, 12, 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(h.nav->routes().size(), std::size_t(1));
        QVERIFY(owner.periods.isEmpty());
        QCOMPARE(owner.todayCalls, 0);
        QVERIFY(owner.picker->isToday());
        QVERIFY(owner.picker->todayChip()->isSelected());
        QVERIFY(!owner.picker->periodChip()->isSelected());
        QVERIFY(!owner.picker->periodDisplay()->isVisible());

        // Also after a period: Esc keeps that period.
        content = openDialog(h, owner);
        // Applies a period first, so that the next Esc has something it could wrongly overwrite.
        QTest::mouseClick(content->currentMonthButton(), Qt::LeftButton);
        const QString shown = owner.picker->periodText();
        content = openDialog(h, owner);
        QVERIFY(content);
        clickDay(content->calendar(), QDate(2026, 12, 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The single entry is the one from the preset; the day clicked before the second Esc added
        // none.
        QCOMPARE(owner.periods.size(), 1);
        QCOMPARE(owner.picker->periodText(), shown);
        QVERIFY(owner.picker->periodDisplay()->isVisible());
    }

    // The today chip is an action, not a toggle: pressing it while it is already selected calls
    // the owner again.
    void todayRunsItsCallbackEveryTime()
    {
        test::OverlayHarness h(QSize(1200, 800));
        Owner owner(h, std::nullopt, at(2026, 12, 17, 14, 30));
        QVERIFY(owner.picker->todayChip()->isSelected());
        QTest::mouseClick(owner.picker->todayChip(), Qt::LeftButton);
        QTest::mouseClick(owner.picker->todayChip(), Qt::LeftButton);
        QCOMPARE(owner.todayCalls, 2);
        PeriodPickerContent *content = openDialog(h, owner);
        QTest::mouseClick(content->lastDaysButton(), Qt::LeftButton);
        QVERIFY(!owner.picker->isToday());
        QTest::mouseClick(owner.picker->todayChip(), Qt::LeftButton);
        QCOMPARE(owner.todayCalls, 3);
        QVERIFY(owner.picker->isToday());
        // Today keeps the clock's time of day, 14:30, for both start and end, unlike picked
        // periods, which sit at midnight.
        QCOMPARE(owner.picker->start(), at(2026, 12, 17, 14, 30));
        QCOMPARE(owner.picker->end(), owner.picker->start());
        QVERIFY(!owner.picker->periodDisplay()->isVisible());
    }

    // Replaces the dialog with a stub that records the request and answers at once. No route is
    // pushed, and the result is there as soon as the click returns.
    void periodTextReopensTheDialogFromThePeriod()
    {
        test::OverlayHarness h(QSize(1200, 800));
        Owner owner(h, QColor::fromRgba(0xFF2563EB), at(2026, 12, 17, 14, 30));
        std::optional<PeriodDialogRequest> asked;
        owner.picker->setDialogOpener([&asked](PeriodDialogRequest request) -> QCoro::Task<std::optional<DateRange>> {
            asked = request;
            co_return DateRange{at(2026, 12, 1), at(2026, 12, 10)};
        });
        QTest::mouseClick(owner.picker->periodChip(), Qt::LeftButton);
        QVERIFY(asked);
        QCOMPARE(asked->accent.rgba(), 0xFF2563EBu);
        QTest::mouseClick(owner.picker->periodDisplay(), Qt::LeftButton);
        // The second request must start from the range the first one returned, which shows that
        // the picker keeps the applied period and hands it back to the dialog.
        QCOMPARE(asked->initial, (DateRange{at(2026, 12, 1), at(2026, 12, 10)}));
        // The stub gave the same range twice, and both answers are reported: an unchanged period
        // is not filtered out.
        QCOMPARE(owner.periods.size(), 2);
    }

    void defaultAccent()
    {
        test::OverlayHarness h(QSize(1200, 800));
        Owner owner(h, std::nullopt, at(2026, 12, 17, 14, 30));
        // With no accent given, the picker must fall back to this opaque colour rather than to an
        // invalid one.
        QCOMPARE(owner.picker->accent().rgba(), 0xFF4F46E5u);
        PeriodPickerContent *content = openDialog(h, owner);
        QVERIFY(content);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    void periodDialogInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void periodDialogInBothThemes()
    {
        QFETCH(bool, dark);
        // The theme is a shared singleton, so it is set before the widgets are built and put back
        // to light at the end of the test.
        TavroTheme::instance().setDarkMode(dark);
        test::OverlayHarness h(QSize(1200, 800), dark);
        Owner owner(h, std::nullopt, at(2026, 12, 17, 14, 30));
        PeriodPickerContent *content = openDialog(h, owner);
        QVERIFY(content);
        QTest::mouseClick(content->lastDaysButton(), Qt::LeftButton);
        QVERIFY(h.saveShot(dark ? QStringLiteral("date_filter_dark.png") : QStringLiteral("date_filter_light.png")));
        content = openDialog(h, owner);
        QVERIFY(content);
        // The dialog reopens on the month of the applied period: the last seven days before 17
        // December are the 11th to the 17th.
        QCOMPARE(content->calendar()->monthTitle(), QStringLiteral("Dezembro de 2026"));
        QVERIFY(h.saveShot(dark ? QStringLiteral("period_picker_dark.png") : QStringLiteral("period_picker_light.png")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        TavroTheme::instance().setDarkMode(false);
    }
};

// The test class is declared in this .cpp, so the moc output for its Q_OBJECT has to be included
// below, after the class.
QTEST_MAIN(TestAppDatePicker)
#include "tst_app_date_picker.moc"
