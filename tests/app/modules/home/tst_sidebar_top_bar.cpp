// The home frame's pieces: the sidebar's entries, badge and footer initials, the top bar's
// refresh countdown and its clock.

#include "app/core/store/store.h"
#include "app/core/streams/update_stream.h"
#include "app/modules/home/home_top_bar.h"
#include "app/modules/home/tavro_sidebar.h"
#include "app/shared/theme_switch/tavro_vorda_logo.h"
#include "design/atoms/app_buttons.h"
#include "design/theme/tavro_theme.h"
#include "support/real_look.h"
#include "support/scoped_app_data.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace vorda;
using namespace std::chrono_literals;

namespace {

// A wall clock the test moves by hand.
struct ManualClock
{
    // Read afresh at each call, so assigning it moves the time for a pill that is already built.
    QDateTime now;
    // Lets a test prove that nobody asks for the time any more, by comparing the count before and
    // after a wait.
    int reads = 0;
    WallClock function()
    {
        // The function holds a pointer to this object, not a copy of the time. The clock must
        // therefore stay where it is and outlive whatever reads it, which is why the tests declare
        // it before the pill.
        return [this] {
            ++reads;
            return now;
        };
    }
};

// Seconds and milliseconds default to zero, so at(2026, 3, 10, 10, 0) is exactly on the minute.
// The result is in local time.
QDateTime at(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

} // namespace

// Each test builds its own widgets and keeps nothing in the class. What they share is static: the
// look, the tooltip delay and the store, and the tests that change the last two put them back at
// their end.
class TestSidebarTopBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
    }

    // 99 and 100 are the two sides of the cap: the first is written out, the second becomes "99+".
    // An empty expected text also means that the badge must be hidden, as for 0, a negative count
    // and no notifier at all.
    void countBadge_data()
    {
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << std::optional<int>(1) << QStringLiteral("1");
        QTest::newRow("99") << std::optional<int>(99) << QStringLiteral("99");
        QTest::newRow("100") << std::optional<int>(100) << QStringLiteral("99+");
        QTest::newRow("12345") << std::optional<int>(12345) << QStringLiteral("99+");
        QTest::newRow("0") << std::optional<int>(0) << QString();
        QTest::newRow("negative") << std::optional<int>(-3) << QString();
        QTest::newRow("none") << std::optional<int>() << QString();
    }

    // The entry's badge follows its notifier: shown with the count's text, or not at all.
    void countBadge()
    {
        QFETCH(std::optional<int>, count);
        QFETCH(QString, shown);
        QWidget host;
        auto *item = new SidebarMenuItem(AppIcon{QStringLiteral("receipt_long")}, QStringLiteral("Comandas"), &host);
        // Starts at 7, a number no row expects, so the text can only be right if the entry follows
        // the value set after binding.
        SidebarBadge badge(7);
        // The row without a count takes the other path: no notifier is bound, which must look the
        // same as a count of 0.
        item->setBadge(count ? &badge : nullptr);
        if (count)
            badge.setValue(*count);
        // A child widget counts as visible only once its window is shown, so this has to come
        // before the check of isVisible().
        host.show();
        QCOMPARE(item->countBadge()->text(), shown);
        QCOMPARE(item->countBadge()->isVisible(), !shown.isEmpty());
    }

    // The initials are those of the first and the last word in capitals, with the words between
    // skipped: "  maria   da  silva " gives M and S. One word gives one letter, and any white
    // space parts words, tabs included.
    void initials_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words, extra blanks") << std::optional<QString>(QStringLiteral("  maria   da  silva "))
                                                   << QStringLiteral("MS");
        QTest::newRow("one word") << std::optional<QString>(QStringLiteral("ana")) << QStringLiteral("A");
        QTest::newRow("tabs between") << std::optional<QString>(QStringLiteral("joão\tpedro")) << QStringLiteral("JP");
        // Without a single word, be it an empty name, blanks or no name, the footer falls back to
        // a bullet and never to an empty text.
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringLiteral("•");
        QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   ")) << QStringLiteral("•");
        QTest::newRow("none") << std::optional<QString>() << QStringLiteral("•");
    }

    void initials()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, initials);
        QCOMPARE(SidebarFooter::initials(name), initials);
    }

    // Collapsed: the label under the icon and as a tooltip after the hover wait; expanded:
    // beside the icon and no tooltip.
    void entryForms()
    {
        // The delay is static and holds for every entry, so the normal one is set again at the
        // end.
        SidebarMenuItem::setTooltipDelay(60);
        TavroSidebar sidebar;
        sidebar.setState({.items = {SidebarItem{1, AppIcon{QStringLiteral("table_restaurant")},
                                                QStringLiteral("Mesas"), argb(0xFF4F46E5)}},
                          .selectedId = 1,
                          .expanded = false});
        sidebar.resize(72, 600);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        SidebarMenuItem *item = sidebar.menuItem(1);
        QVERIFY(item);
        // Height and width are waited for, not read once, since the entry may take a while to
        // reach its new form.
        QTRY_COMPARE(item->height(), 64);
        QVERIFY(item->labelRect().top() >= item->iconRect().bottom());
        QCOMPARE(item->hoverTooltip(), QStringLiteral("Mesas"));

        QTest::mouseMove(item, item->rect().center());
        QTRY_VERIFY(item->isHovered());
        // Checked directly after the hover, while the 60 ms wait is still running; the tooltip
        // itself is waited for on the next line.
        QVERIFY(item->isTooltipPending());
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Mesas"));
        QToolTip::hideText();
        // The pointer has to leave the entry, so that the move further down counts as a new hover
        // in the expanded form.
        QTest::mouseMove(&sidebar, QPoint(1, sidebar.height() - 1));

        sidebar.setState({.items = {SidebarItem{1, AppIcon{QStringLiteral("table_restaurant")},
                                                QStringLiteral("Mesas"), argb(0xFF4F46E5)}},
                          .selectedId = 1,
                          .expanded = true});
        // The entry with id 1 must be updated in place, not rebuilt: the pointer taken in the
        // collapsed form is used for the rest of the test.
        QCOMPARE(sidebar.menuItem(1), item);
        QTRY_COMPARE(item->height(), 48);
        QTRY_COMPARE(sidebar.width(), TavroSidebar::kExpandedWidth);
        QVERIFY(item->labelRect().left() >= item->iconRect().right());
        QCOMPARE(item->hoverTooltip(), QString());
        QTest::mouseMove(item, item->rect().center());
        QTRY_VERIFY(item->isHovered());
        QVERIFY(!item->isTooltipPending());
        // Twice the 60 ms delay, so a tooltip started by mistake would have come up by now.
        QTest::qWait(120);
        QVERIFY(QToolTip::text().isEmpty() || !QToolTip::isVisible());
        SidebarMenuItem::setTooltipDelay(SidebarMenuItem::kTooltipDelayMs);
    }

    // The header's product name and company line, and the footer's short settings label
    // and user row by form.
    void headerAndFooter()
    {
        TavroSidebar sidebar;
        sidebar.setState({.expanded = true,
                          .userName = QStringLiteral("maria da silva"),
                          .companyName = QStringLiteral("Cantina Boa Mesa")});
        sidebar.resize(252, 700);
        sidebar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
        QCOMPARE(sidebar.header()->productName(), QStringLiteral("Tavro Vorda"));
        QCOMPARE(sidebar.header()->companyLine(), QStringLiteral("Cantina Boa Mesa"));
        QCOMPARE(sidebar.header()->toggleButton()->toolTip(), QStringLiteral("Recolher menu"));
        QCOMPARE(sidebar.footer()->settingsItem()->label(), QStringLiteral("Configurações"));
        QCOMPARE(sidebar.footer()->exitItem()->label(), QStringLiteral("Sair"));
        QVERIFY(sidebar.footer()->userRow()->isVisible());

        sidebar.setState({.expanded = false,
                          .userName = QStringLiteral("maria da silva"),
                          .companyName = QStringLiteral("Cantina Boa Mesa")});
        // Once the sidebar has reached its collapsed width, the company line is empty, the
        // settings label short and the user row hidden, although the state still carries both
        // names.
        QTRY_COMPARE(sidebar.width(), TavroSidebar::kCollapsedWidth);
        QCOMPARE(sidebar.header()->companyLine(), QString());
        QCOMPARE(sidebar.header()->toggleButton()->toolTip(), QStringLiteral("Expandir menu"));
        QCOMPARE(sidebar.header()->toggleButton()->chevron().name, QStringLiteral("chevron_right"));
        QCOMPARE(sidebar.footer()->settingsItem()->label(), QStringLiteral("Config."));
        QVERIFY(!sidebar.footer()->userRow()->isVisible());

        // The footer's entries and the toggle call their callbacks.
        int toggles = 0, settings = 0, exits = 0;
        sidebar.setOnToggle([&] { ++toggles; });
        sidebar.setOnSettings([&] { ++settings; });
        sidebar.setOnExit([&] { ++exits; });
        QTest::mouseClick(sidebar.header()->toggleButton(), Qt::LeftButton);
        QTest::mouseClick(sidebar.header()->logo(), Qt::LeftButton);
        QTest::mouseClick(sidebar.footer()->settingsItem(), Qt::LeftButton);
        QTest::mouseClick(sidebar.footer()->exitItem(), Qt::LeftButton);
        // The toggle button and the logo share one callback, so a click on each makes 2, while the
        // footer's two entries count separately.
        QCOMPARE(toggles, 2);
        QCOMPARE(settings, 1);
        QCOMPARE(exits, 1);
    }

    // The rows cover what the next minute can carry into: the hour, the day, the month and the
    // year. The two February rows differ only by the leap year, where 28 February 2028 is followed
    // by the 29th.
    void nextWholeMinute_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("next");
        QTest::newRow("09:59") << at(2026, 3, 10, 9, 59, 30) << at(2026, 3, 10, 10, 0);
        // A time exactly on the minute moves on to the following one. Were it returned unchanged,
        // a timer set for the time left would get 0 ms.
        QTest::newRow("on the minute") << at(2026, 3, 10, 10, 0) << at(2026, 3, 10, 10, 1);
        QTest::newRow("23:59, 31 Dec") << at(2025, 12, 31, 23, 59, 59, 999) << at(2026, 1, 1, 0, 0);
        QTest::newRow("end of February") << at(2026, 2, 28, 23, 59, 1) << at(2026, 3, 1, 0, 0);
        QTest::newRow("end of a leap February") << at(2028, 2, 28, 23, 59) << at(2028, 2, 29, 0, 0);
        QTest::newRow("end of April") << at(2026, 4, 30, 23, 59, 5) << at(2026, 5, 1, 0, 0);
    }

    void nextWholeMinute()
    {
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, next);
        QCOMPARE(ClockPill::nextWholeMinute(time), next);
    }

    void monthNames()
    {
        const QStringList months{QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"),
                                 QStringLiteral("Abr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                 QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"),
                                 QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
        // Months count from 1 and the list from 0, so month 2 picks "Fev" and must read "05 Fev
        // 2026". The names are spelled out here so that the machine's language can't change the
        // result.
        for (int month = 1; month <= 12; ++month)
            QCOMPARE(ClockPill::dateText(at(2026, month, 5, 8, 7)),
                     QStringLiteral("05 %1 2026").arg(months.at(month - 1)));
        // Hours and minutes both keep their leading zero.
        QCOMPARE(ClockPill::timeText(at(2026, 1, 5, 8, 7)), QStringLiteral("08:07"));
    }

    // The clock moves on exactly when the minute turns, whatever is left of it.
    void clockTurnsAtTheBoundary_data()
    {
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QString>("timeBefore");
        QTest::addColumn<QString>("timeAfter");
        QTest::addColumn<QString>("dateAfter");
        // 59.940 s into the minute leaves 60 ms, short enough for the test to wait for the real
        // timer.
        QTest::newRow("09:59") << at(2026, 3, 10, 9, 59, 59, 940) << QStringLiteral("09:59") << QStringLiteral("10:00")
                               << QStringLiteral("10 Mar 2026");
        QTest::newRow("23:59 on 31 Dec 2025") << at(2025, 12, 31, 23, 59, 59, 940) << QStringLiteral("23:59")
                                              << QStringLiteral("00:00") << QStringLiteral("01 Jan 2026");
    }

    void clockTurnsAtTheBoundary()
    {
        QFETCH(QDateTime, before);
        QFETCH(QString, timeBefore);
        QFETCH(QString, timeAfter);
        QFETCH(QString, dateAfter);
        // The time is the test's but the timer is real: it fires after 60 ms and the pill then
        // asks this clock what to show.
        ManualClock clock{before};
        ClockPill pill(clock.function());
        pill.show();
        QCOMPARE(pill.shownTimeText(), timeBefore);
        QVERIFY(pill.minuteTimer()->isActive());
        // 60 ms were left of the minute: the timer is set for them, not for a whole minute.
        QCOMPARE(pill.minuteTimer()->interval(), 60);
        // Moved before the timer fires, so that the pill finds the new minute when it reads the
        // clock. This is exactly on the minute, which is why the next interval is a full 60,000
        // ms.
        clock.now = ClockPill::nextWholeMinute(before);
        QTRY_COMPARE(pill.shownTimeText(), timeAfter);
        QCOMPARE(pill.shownDateText(), dateAfter);
        // And again for the next minute.
        QCOMPARE(pill.minuteTimer()->interval(), 60'000);
    }

    // The top bar's going takes the clock's timer with it: the clock is read no more.
    void clockTimerGoesWithTheTopBar()
    {
        test::ScopedAppData data;
        Store::initialize(data.appDataPath());
        ManualClock clock{at(2026, 3, 10, 9, 59, 59, 950)};
        // Made with new so that the test can delete it halfway and look at what is left behind.
        auto *bar = new HomeTopBar(AppIcon{QStringLiteral("home")}, QStringLiteral("Início"), false, nullptr,
                                   HomeTopBar::Options{nullptr, clock.function()});
        bar->resize(1100, 96);
        bar->show();
        // Becomes null when the timer is deleted, which shows that the timer went with the bar and
        // wasn't merely stopped.
        QPointer<const QTimer> timer(bar->clock()->minuteTimer());
        QVERIFY(timer->isActive());
        delete bar;
        QVERIFY(!timer);
        // Taken after the bar is gone, so reads made while it was being built or shown don't
        // count.
        const int reads = clock.reads;
        clock.now = at(2026, 3, 10, 10, 0, 1);
        // Only 50 ms were left of the minute, so a timer still alive would have fired and read the
        // clock within these 120 ms.
        QTest::qWait(120);
        QCOMPARE(clock.reads, reads);
        // Closed while the scoped data folder still exists, as that goes only at the end of the
        // method.
        Store::closeAll();
    }

    // The chip counts down each second; "Atualizar" starts the full period at once and
    // ticks every listener.
    void refreshCountdown()
    {
        test::ScopedAppData data;
        Store::initialize(data.appDataPath());
        // The period in seconds, answered without a real setting: 45 is where the chip starts, and
        // where the press must bring it back to.
        const auto reader = []() -> QCoro::Task<records::Json> { co_return records::Json(45); };
        UpdateStream stream(reader, 20ms);
        QSignalSpy ticks(&stream, &UpdateStream::tick);
        RefreshCountdown countdown(&stream);
        countdown.show();
        // The chip counts real seconds; a loaded machine (the sanitizer build beside other
        // builds) can take well over a second per step.
        QTRY_COMPARE_WITH_TIMEOUT(countdown.chipText(), QStringLiteral("Atualiza em 45s"), 15000);
        // Two steps down show that the chip really runs, and leave it at 43 or less, so that the
        // return to 45 after the press can be told apart.
        QTRY_COMPARE_WITH_TIMEOUT(countdown.chipText(), QStringLiteral("Atualiza em 44s"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(countdown.chipText(), QStringLiteral("Atualiza em 43s"), 15000);
        QCOMPARE(countdown.refreshButton()->label(), QStringLiteral("Atualizar"));
        QCOMPARE(countdown.refreshButton()->toolTip(), QStringLiteral("Atualizar agora"));

        // The period restarts with the press, so no periodic tick comes before the pressed one.
        const int before = int(ticks.count());
        QTest::mouseClick(countdown.refreshButton(), Qt::LeftButton);
        // Compared without waiting: the press itself must reset the chip. The tick may come a
        // little later, so that one is waited for, and it must be exactly one more than before.
        QCOMPARE(countdown.chipText(), QStringLiteral("Atualiza em 45s"));
        QTRY_COMPARE(ticks.count(), before + 1);
        Store::closeAll();
    }
};

QTEST_MAIN(TestSidebarTopBar)
#include "tst_sidebar_top_bar.moc"
