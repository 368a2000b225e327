// The table map: tiles keyed by number from the fake back office, the state chips, the
// search that opens a table (never table 0), the refresh that drops older replies, the
// focus keeper, and the selection mode the item transfer picks its destination with.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/text_controller.h"
#include "app/data/tables/tables_controller.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/responsive_grid.h"
#include "design/overlays/app_context_menu.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/scoped_seam.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

namespace {

// Builds one sale as the back office lists it. The table number goes out as zero-padded text, so 3
// is sent as "003" while the tests look its tile up as 3. bloqueio ends up in the tile's status:
// with the default 1 the table shows as busy, with 2 as closing. The amount follows the id, so
// sale 3 is worth 30.0.
Json tableSale(qint64 id, int number, int bloqueio = 1)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03d", number);
    return Json{{"id", id},         {"empresaId", 1},      {"tipoPedido", 5},
                {"numeroMesa", text}, {"situacao", 1},      {"situacaoBloqueio", bloqueio},
                {"valorLiquido", 10.0 * double(id)}, {"dataEmissao", "2026-12-17T19:02:11"}, {"horaEmissao", "19:02"}};
}

} // namespace

// Every test starts from the same state: init() signs in to a fresh fake back office with three
// sales and 30 tables, and cleanup() tears it all down. A test then opens the page through
// openPage() or openPicker(), changes the office's data if needed, and calls m_stream->notify() to
// make the page read again. What the page does is seen through its tiles and chips, the office's
// request log, m_opened and m_picked.
class TestTablesPage : public QObject
{
    Q_OBJECT
    std::optional<test::ScopedSeam<TableCardWidget::SaleOpener>> m_openerSeam;

    std::unique_ptr<test::SignInStation> m_station;
    // The page gets this as a raw pointer through options(), so the stream has to outlive the
    // window that holds the page.
    std::unique_ptr<UpdateStream> m_stream;
    test::NavigatorWindow m_window;
    // Filled by the page builders when the route is built. As a QPointer it turns null when the
    // page is deleted, which lets a later opening wait for the new page.
    QPointer<TablesPage> m_page;
    // One entry per sale opened through the replaced opener: the table number and its invoice
    // type, or nullopt when the table has none.
    QList<std::pair<int, std::optional<qint64>>> m_opened;
    // The result of the picker's dialog. It stays empty until that route closes, so a value here
    // means that the dialog has ended.
    std::optional<std::any> m_picked;

    fakes::FakeBackOffice &office() { return *m_station->office; }
    // Completes at once with a large number. The tests make their ticks themselves by calling
    // notify().
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    TablesPage::Options options(bool selecting = false)
    {
        TablesPage::Options o;
        o.isSelectionMode = selecting;
        o.stream = m_stream.get();
        // A short period keeps the focus tests quick: their waits of 80 ms span about four rounds
        // of the focus keeper.
        o.focusPeriod = 20ms;
        return o;
    }

    void openWindow(TablesPage::Options pageOptions, QSize size = QSize(1280, 820))
    {
        RouteTable pages;
        // The options are captured by value because the builder runs when the route is pushed,
        // after this function has returned.
        pages.insert(QStringLiteral("/tables/"), [this, pageOptions] {
            auto *page = new TablesPage(pageOptions);
            m_page = page;
            return page;
        });
        pages.insert(QStringLiteral("/base/"), [] { return new QWidget; });
        m_window = test::openNavigatorWindow(std::move(pages), size);
        // A widget only reports hasFocus() while its window is active, so the focus checks depend
        // on this activation.
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
    }

    void openPage(TablesPage::Options pageOptions, QSize size = QSize(1280, 820))
    {
        openWindow(pageOptions, size);
        [[maybe_unused]] auto pushed = m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/tables/")));
        // A set m_page only says that the page was built. The tables arrive later, so tests wait
        // for a tile or a view before they check anything else.
        QTRY_VERIFY(m_page);
    }

    // The picker as the transfer dialog shows it: the page inside a dialog whose result is
    // the chosen table.
    void openPicker()
    {
        // The options passed here only serve the "/tables/" route, which is not pushed in this
        // case. The picker itself is built by the dialog route below, on top of "/base/".
        openWindow(options(true));
        [[maybe_unused]] auto base = m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/base/")));
        // The coroutine takes everything as parameters and captures nothing. Captures would live
        // in this local lambda, which is gone once openPicker() returns, while parameters are kept
        // in the coroutine's own frame until the dialog closes. The two pointers refer to members
        // of the test object, so they stay valid meanwhile.
        auto wait = [](NavigatorState *navigator, TablesPage::Options o, QPointer<TablesPage> *page,
                       std::optional<std::any> *result) -> QCoro::Task<void> {
            auto route = Route::dialog([o, page] {
                auto *p = new TablesPage(o);
                p->setMinimumSize(900, 600);
                *page = p;
                return p;
            });
            *result = co_await navigator->push(std::move(route));
        };
        launchTask(wait(m_window.navigator, options(true), &m_page, &m_picked), QStringLiteral("test"));
        QTRY_VERIFY(m_page);
    }

    // Lists the sale requests in the order of the log, each as method, path and raw query, such as
    // "GET /vendas/venda?NumeroMesa=3&...". Requests to other paths are left out, so they can't
    // upset a count.
    QStringList tableRequests() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.path.contains(QLatin1String("/vendas/venda")))
                out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + QLatin1Char('?')
                           + QString::fromLatin1(request.rawQuery);
        }
        return out;
    }

    // Joins the chips in their order and marks a selected one with a star, so a single comparison
    // checks the labels, the order and the selection: "Todas,Livres,Ocupadas*,Em fechamento".
    QString chipLabels() const
    {
        QStringList out;
        for (AppFilterChip *chip : m_page->chips())
            out << chip->pressLabel() + (chip->isSelected() ? QStringLiteral("*") : QString());
        return out.join(QLatin1Char(','));
    }

    // Finds a tile by its object name, "table-3" for table 3. It returns null when the grid has no
    // such tile, so the tests also use it to check that a table is shown or filtered out.
    TableCardWidget *tile(int number) const
    {
        return m_page->findChild<TableCardWidget *>(QStringLiteral("table-") + QString::number(number));
    }

    // Sets how many tables the map has. A test that needs another count calls this before it opens
    // the page, as emptyViews() does.
    void setTotal(int total) { test::waitFor(Memory1::write(Keys::totalTables, Json(total))); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        // Tables 3 and 12 are busy and table 5 is closing. The other tables up to the total have
        // no sale and show as open.
        office().state()["vendas"] = Json::array({tableSale(1, 3), tableSale(2, 5, 2), tableSale(3, 12)});
        m_stream = std::make_unique<UpdateStream>(&TestTablesPage::longDelay, 1s);
        m_opened.clear();
        m_picked.reset();
        // Replaces the step that would open the sale screen with one that records the call. The
        // seam is held in an optional so that it can be set up for each test and undone in
        // cleanup().
        m_openerSeam.emplace(&TableCardWidget::setSaleOpener, [this](QWidget *, const TableModel &table, std::optional<TableCardAction>) {
            m_opened << std::pair{table.number(), table.invoiceType() ? std::optional<qint64>(*table.invoiceType())
                                                                      : std::nullopt};
        });
        setTotal(30);
        // Empties the log after the sign-in, so that a test only sees requests made from here on.
        office().clearRequests();
    }

    void cleanup()
    {
        // The order matters: the window goes first and takes the page with it, because the page
        // still holds the raw stream pointer. The stream and the station may only go after that.
        m_window = {};
        m_openerSeam.reset();
        m_stream.reset();
        m_station.reset();
    }

    // Tiles keyed by number, the chips counting each state, the filter by state and a
    // second tap on its chip returning to all tables.
    void gridAndChips()
    {
        openPage(options());
        QTRY_VERIFY(tile(3));
        QVERIFY(tile(1) && tile(5) && tile(12));
        QCOMPARE(tile(3)->table().status(), TableStatus::busy);
        QCOMPARE(tile(5)->table().status(), TableStatus::closing);
        QCOMPARE(tile(1)->table().status(), TableStatus::open);
        QCOMPARE(chipLabels(), QStringLiteral("Todas*,Livres,Ocupadas,Em fechamento"));
        // All 30 configured tables are in the list although the office holds only three sales.
        QCOMPARE(m_page->lastTables().size(), size_t(30));

        // Chip 2 is "Ocupadas". Tile 1 is an open table, so its disappearance shows that the
        // filter has been applied.
        QTest::mouseClick(m_page->chips().at(2), Qt::LeftButton);
        QTRY_VERIFY(!tile(1));
        QVERIFY(tile(3) && tile(12) && !tile(5));
        QCOMPARE(chipLabels(), QStringLiteral("Todas,Livres,Ocupadas*,Em fechamento"));
        QTest::mouseClick(m_page->chips().at(2), Qt::LeftButton);
        QTRY_VERIFY(tile(1));
        QCOMPARE(chipLabels(), QStringLiteral("Todas*,Livres,Ocupadas,Em fechamento"));

        // The filter survives a refresh that brings a new busy table.
        QTest::mouseClick(m_page->chips().at(2), Qt::LeftButton);
        QTRY_VERIFY(!tile(1));
        office().state()["vendas"].push_back(tableSale(4, 20));
        m_stream->notify();
        // Table 20 had no sale before, so its tile can only pass the busy filter once the new read
        // has landed. Only then does the check that tile 1 is still hidden say anything about the
        // refresh.
        QTRY_VERIFY(tile(20));
        QVERIFY(!tile(1));
        QCOMPARE(chipLabels(), QStringLiteral("Todas,Livres,Ocupadas*,Em fechamento"));
    }

    // The grid's columns follow the width: (width + 12) / 208, from 1 to 8.
    void columns()
    {
        openPage(options(), QSize(1280, 820));
        QTRY_VERIFY(m_page->findChild<ResponsiveGrid *>());
        auto *grid = m_page->findChild<ResponsiveGrid *>();
        const int width = grid->viewport()->width();
        // The width is read from the viewport because the window's 1280 is not what the grid gets.
        // The division rounds down: a width of 1236 gives 1248 / 208 = 6 columns, 1235 gives 5,
        // and anything under 196 would give 0 and is raised to 1.
        QCOMPARE(grid->metrics().columns, std::clamp((width + 12) / 208, 1, 8));
    }

    void emptyViews_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("chips");
        // A chip of -1 means that no chip is tapped.
        QTest::newRow("no tables configured") << 0 << -1 << "tableEmpty" << "Todas*,Livres,Ocupadas,Em fechamento";
        // With a total of 4 the list ends before table 5, the only closing table among the sales
        // from init(), so chip 3, "Em fechamento", has nothing to show.
        QTest::newRow("none closing") << 4 << 3 << "tableFilterEmpty" << "Todas,Livres,Ocupadas,Em fechamento*";
    }
    void emptyViews()
    {
        QFETCH(int, total);
        QFETCH(int, chip);
        QFETCH(QString, view);
        QFETCH(QString, chips);
        setTotal(total);
        openPage(options());
        // The size alone is not enough for a total of 0, since a list that has not been read yet
        // may be empty too. Waiting for a content view as well covers that row.
        QTRY_VERIFY(m_page->lastTables().size() == size_t(total) && m_page->contentView());
        if (chip >= 0)
            QTest::mouseClick(m_page->chips().at(chip), Qt::LeftButton);
        // The view is looked up again on each retry and may be null while it is being swapped,
        // hence the fallback to an empty name.
        QTRY_COMPARE(m_page->contentView() ? m_page->contentView()->objectName() : QString(), view);
        QCOMPARE(chipLabels(), chips);
        // Counts only once there are tables.
        for (AppFilterChip *c : m_page->chips())
            QCOMPARE(c->count().has_value(), total > 0);
    }

    // Enter opens the typed table as a table sale, also above the configured count;
    // nothing for an empty field or table 0.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("opened");
        // Table 45 is beyond the 30 configured and has no sale, yet it must be asked for and
        // opened all the same. The number goes out without padding, unlike in the sales the office
        // returns.
        QTest::newRow("45 of 30") << "45" << "GET /vendas/venda?NumeroMesa=45&Situacao=1&TipoPedido=5" << 45;
        QTest::newRow("busy 3") << "3" << "GET /vendas/venda?NumeroMesa=3&Situacao=1&TipoPedido=5" << 3;
        // An opened value of -1 marks the rows where Enter must do nothing; their request column
        // is not used.
        QTest::newRow("empty") << "" << "" << -1;
        QTest::newRow("0") << "0" << "" << -1;
        QTest::newRow("00") << "00" << "" << -1;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, request);
        QFETCH(int, opened);
        openPage(options());
        QTRY_VERIFY(tile(3));
        // Drops the page's own first read from the log, so that the count of one below refers to
        // the search alone.
        office().clearRequests();
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());
        QTest::keyClicks(m_page->searchField()->editor(), typed);
        QTest::keyClick(m_page->searchField()->editor(), Qt::Key_Return);
        if (opened < 0) {
            // There is no event to wait for when nothing should happen, so the test leaves a fixed
            // time in which a wrong request or opening would show up.
            QTest::qWait(100);
            QCOMPARE(tableRequests(), QStringList());
            QCOMPARE(m_opened.size(), 0);
            return;
        }
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().first, opened);
        // The type is 5 even for table 45, which has no sale in the office.
        QCOMPARE(m_opened.first().second, std::optional<qint64>(5));
        QCOMPARE(tableRequests().size(), 1);
        // Only the start is compared, so further query parameters may follow the three listed.
        QVERIFY2(tableRequests().first().startsWith(request), qPrintable(tableRequests().first()));
        // The field is emptied after the opening, ready for the next number.
        QCOMPARE(m_page->searchText()->text(), QString());
    }

    // In selection mode: the callout, no chips or buttons, the hot keys do nothing, and a
    // tap or Enter closes the dialog with the table.
    void selectionMode_data()
    {
        QTest::addColumn<bool>("byTap");
        QTest::newRow("tap") << true;
        QTest::newRow("enter") << false;
    }
    void selectionMode()
    {
        QFETCH(bool, byTap);
        openPicker();
        QTRY_VERIFY(tile(12));
        QVERIFY(m_page->isSelectionMode());
        QVERIFY(m_page->findChild<AppCallout *>(QStringLiteral("tableSelectCallout")));
        QCOMPARE(m_page->findChild<AppCallout *>(QStringLiteral("tableSelectCallout"))->textLabel()->text(),
                 QStringLiteral("Toque em uma mesa para selecioná-la como destino."));
        QVERIFY(m_page->chips().isEmpty());
        QVERIFY(!m_page->findChild<QWidget *>(QStringLiteral("tableJoinButton")));
        QVERIFY(!m_page->findChild<QWidget *>(QStringLiteral("tableHistoryButton")));
        QVERIFY(!tile(12)->lockButton());
        // The hot keys below are sent to whichever widget has the focus, so there must be one
        // before they are pressed.
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());
        // The number of routes is taken before the hot keys and compared afterwards: a key that
        // opened a screen or a dialog would raise it.
        const int routes = int(m_window.navigator->routes().size());
        for (const Keyboard key : {Keyboard::history, Keyboard::tableJoin})
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(globalNotifier().getKeyboardKey(key)));
        QTest::qWait(50);
        QCOMPARE(int(m_window.navigator->routes().size()), routes);
        QVERIFY(!m_picked);

        if (byTap) {
            QTest::mouseClick(tile(12), Qt::LeftButton, {}, QPoint(50, 100));
        } else {
            QTest::keyClicks(m_page->searchField()->editor(), QStringLiteral("12"));
            QTest::keyClick(m_page->searchField()->editor(), Qt::Key_Return);
        }
        QTRY_VERIFY(m_picked);
        // The pointer form of any_cast gives null when the result holds another type, where the
        // value form would throw. The next check can then fail in the normal way.
        const TableModel *picked = std::any_cast<TableModel>(&*m_picked);
        QVERIFY(picked);
        QCOMPARE(picked->number(), 12);
        // The picked table brings its sale along, here the one with id 3, whether it was tapped or
        // typed.
        QVERIFY(picked->invoice());
        // Choosing a destination must not go through the sale opener as well.
        QCOMPARE(m_opened.size(), 0);
    }

    // A reply that arrives after a newer one is dropped, from the grid and the chips.
    void olderReplyDropped()
    {
        // Shared pointers keep the gate and the counter alive for as long as a copy of the fetch
        // function exists, whatever happens to this test's locals.
        auto slowGate = std::make_shared<bool>(false);
        auto calls = std::make_shared<int>(0);
        TablesPage::Options o = options();
        o.fetch = [slowGate, calls]() -> QCoro::Task<std::vector<TableModel>> {
            const int call = ++*calls;
            // The first read waits on the gate and would report one table. Later reads answer at
            // once with two, so the number of tables tells which reply the page is showing.
            if (call == 1) {
                while (!*slowGate)
                    co_await QCoro::sleepFor(5ms);
                co_return std::vector<TableModel>{TableModel(std::nullopt, TableStatus::open, 1)};
            }
            co_return std::vector<TableModel>{TableModel(std::nullopt, TableStatus::open, 1),
                                              TableModel(std::nullopt, TableStatus::open, 2)};
        };
        openPage(o);
        m_stream->notify();
        // Table 2 is only in the newer reply, so its tile proves that this reply is in place
        // before the gate lets the older one go.
        QTRY_VERIFY(tile(2));
        *slowGate = true;
        // Leaves the older reply time to arrive: the gate is polled every 5 ms. If it were
        // accepted, tile 2 would vanish and the list would shrink to one table.
        QTest::qWait(100);
        QVERIFY(tile(2));
        QCOMPARE(m_page->lastTables().size(), size_t(2));
    }

    // A refresh keeps the grid on screen and its tiles: the tile of a table is the same
    // widget after the tick, drawn from the newer read; the loading view does not come back.
    void refreshKeepsTheTiles()
    {
        openPage(options());
        QTRY_VERIFY(tile(3) && tile(5));
        // Guarded pointers show whether a widget was deleted and rebuilt: the pointer would turn
        // null, and the new tile would be a different one.
        const QPointer<TableCardWidget> three = tile(3);
        const QPointer<QWidget> grid = m_page->contentView();
        QCOMPARE(grid->objectName(), QStringLiteral("tableGrid"));
        // Table 3's closing is requested elsewhere meanwhile.
        office().state()["vendas"][0]["situacaoBloqueio"] = 2;
        // The spy is set up before the tick so that it can't miss the signal.
        QSignalSpy settled(m_page.data(), &TablesPage::listSettled);
        m_stream->notify();
        // Checked straight after the tick, before the reply is in, because that is when a loading
        // view would take the grid's place. The same check follows once the list has settled.
        QCOMPARE(m_page->contentView(), grid.data());
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(m_page->contentView(), grid.data());
        QVERIFY(three);
        QCOMPARE(tile(3), three.data());
        QCOMPARE(three->table().status(), TableStatus::closing);
        QCOMPARE(three->statusLabel(), QStringLiteral("Fechamento"));
        QCOMPARE(three->statusBadge()->label(), QStringLiteral("Fechamento"));
    }

    // A tile's menu open across a refresh tick stays usable: its choice opens the sale
    // screen of that table.
    void menuSurvivesATick()
    {
        openPage(options());
        QTRY_VERIFY(tile(3));
        const QPointer<TableCardWidget> three = tile(3);
        QTest::mouseClick(three.data(), Qt::RightButton, {}, QPoint(60, 60));
        context_menu::MenuPanel *panel = nullptr;
        // The assignment sits inside the condition so that each retry searches again until the
        // panel exists.
        QTRY_VERIFY((panel = m_window.navigator->findChild<context_menu::MenuPanel *>()));
        QTRY_COMPARE(panel->rows().size(), 4);
        QSignalSpy settled(m_page.data(), &TablesPage::listSettled);
        m_stream->notify();
        QTRY_COMPARE(settled.size(), 1);
        // The menu belongs to this tile, so the refresh must have kept the widget alive.
        QVERIFY(three);
        // Gives any delayed effect of the tick time to reach the open menu before a row is
        // clicked.
        QTest::qWait(250);
        // "Ver consumo"
        QTest::mouseClick(panel->rows().at(0), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().first, 3);
    }

    // A tick while a read is still held by the back office starts a new read and cancels
    // the older one: the station keeps no pile of open connections.
    void heldReadsAreCancelled()
    {
        openPage(options());
        // The first read has to finish before the hold is set, or there would be no grid to
        // compare with at the end.
        QTRY_VERIFY(tile(3));
        // The 20 s hold is far longer than the ten ticks, which take about half a second, so no
        // held read can end by itself while the connections are counted.
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        {.mode = FakeScript::Mode::holdThenRoute, .delay = 20s, .times = std::nullopt});
        office().clearRequests();
        for (int i = 0; i < 10; ++i) {
            m_stream->notify();
            // The pause lets each read reach the office before the next tick cancels it. That is
            // why all ten are expected in the log.
            QTest::qWait(50);
        }
        QTRY_COMPARE(office().requestsTo("GET", QStringLiteral("/v2/vendas/venda")).size(), 10);
        // The cancelled reads must have closed their connections: ten requests were sent, but at
        // most two may still be open.
        QTRY_VERIFY2(office().openConnections() <= 2, qPrintable(QString::number(office().openConnections())));
        // The grid stayed as it was.
        QVERIFY(tile(3));
    }

    // The focus keeper leaves the focus in the drawer, a dialog or another field, and
    // takes it back otherwise.
    void focusKeeper()
    {
        openPage(options());
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());
        auto *other = new QLineEdit(m_page);
        other->show();
        other->setFocus();
        QTest::qWait(80);
        QVERIFY(other->hasFocus());
        // Deleting the field leaves the focus with nobody, and the keeper has to bring it back to
        // the search.
        delete other;
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());
        // A dialog over the page.
        auto dialog = Route::dialog([] {
            auto *box = new QWidget;
            box->setMinimumSize(200, 100);
            box->setFocusPolicy(Qt::StrongFocus);
            return box;
        });
        // The raw pointer is taken before the route is moved into push(), because popRoute() needs
        // it later to close this very dialog.
        Route *raw = dialog.get();
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(dialog));
        QTest::qWait(80);
        QVERIFY(!m_page->searchField()->editor()->hasFocus());
        QVERIFY(m_page->isDialogVisible());
        m_window.navigator->popRoute(raw);
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());

        // The settings drawer, with a field of its own that the operator types in.
        QPointer<QLineEdit> drawerField;
        // The builder writes to the local drawerField through a reference, so the page is detached
        // at the end of the test, before that local goes out of scope.
        homeScaffoldKey().attach(m_page, [&drawerField] {
            auto *drawer = new QWidget;
            drawer->setMinimumSize(320, 400);
            drawerField = new QLineEdit(drawer);
            return drawer;
        });
        homeScaffoldKey().openEndDrawer();
        QTRY_VERIFY(homeScaffoldKey().isEndDrawerOpen() && drawerField);
        drawerField->setFocus();
        QTest::keyClicks(drawerField, QStringLiteral("45"));
        // The pause comes after the typing, so a keeper that ignored the open drawer would have
        // had several rounds to pull the focus away.
        QTest::qWait(80);
        QVERIFY(drawerField->hasFocus());
        QCOMPARE(drawerField->text(), QStringLiteral("45"));
        homeScaffoldKey().closeEndDrawer();
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());
        homeScaffoldKey().detach(m_page);
    }

    // Pictures of the map with every state and of the picker, in both themes.
    void pictures()
    {
        Json named = tableSale(4, 8);
        // A fourth sale, on table 8, carries a customer name so that the pictures include a tile
        // with one.
        named["clienteNome"] = "Rediz oz Ivivo Zivovu";
        office().state()["vendas"].push_back(named);
        for (const bool dark : {false, true}) {
            QVERIFY(test::installRealLook(dark));
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            openPage(options());
            // The window takes the stored theme when it opens.
            QVERIFY(test::installRealLook(dark));
            QTRY_VERIFY(tile(12));
            QTest::qWait(300);
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("table_map_") + theme + QStringLiteral(".png")));
            // Closes the map before the picker opens. With the old page gone m_page is null again,
            // so the wait in openPicker() is for the new page.
            m_window = {};
            openPicker();
            QVERIFY(test::installRealLook(dark));
            QTRY_VERIFY(tile(12));
            QTest::qWait(300);
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("table_picker_") + theme + QStringLiteral(".png")));
            m_window = {};
        }
        // Puts the light look back, since the loop ends on the dark one.
        QVERIFY(test::installRealLook(false));
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestTablesPage)
#include "tst_tables_page.moc"
