// The cash desk page: the request for the signed-in employee's movements, the grid's
// columns and cell texts (accounts by the operator's own list, plain numbers, "-" for
// what is missing), the empty area, the error view and the next build asking again.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/modules/cashdesk/cash_desk_data_grid_source.h"
#include "app/modules/cashdesk/cash_desk_page.h"
#include "app/shared/widgets/app_button.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/signed_in_station.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// Json has to be a known metatype to travel inside a QVariant, which is how the "extra" column of
// cellTexts_data reaches QFETCH.
Q_DECLARE_METATYPE(Json)

namespace {

// A movement of employee 10 on an account; a discarded value leaves its key out.
Json movement(qint64 id, qint64 account, Json extra = Json::object())
{
    // The opening date takes its last digit from the id, so rows can be told apart by date: id 3
    // gives "2026-12-13" and id 77 gives "2026-12-17". No closing date, closing time, totals or
    // balance is set here, so a test that needs one passes it in extra.
    Json value{{"id", id},
               {"dataAbertura", "2026-12-1" + std::to_string(id % 10)},
               {"horaAbertura", "08:00"},
               {"valorAbertura", 150.0},
               {"situacao", 1},
               {"contaCorrenteId", account},
               {"empresaId", 1},
               {"funcionarioAberturaId", 10}};
    // Keys in extra replace the defaults or add to them. A discarded value erases the key, which
    // is a different input from a null: null stays in the record as a present key.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value().is_discarded())
            value.erase(it.key());
        else
            value[it.key()] = it.value();
    }
    return value;
}

// The link and the account it points to, as the notifier keeps them. The same account number goes
// into both records, so the pair is consistent; the link's own id is a separate number.
PessoaContaCorrentePar account(qint64 link, qint64 account, const char *description)
{
    return {PessoaContaCorrente::fromJson(Json{{"id", link}, {"pessoaId", 7}, {"contaCorrenteId", account}}),
            ContaCorrente::fromJson(Json{{"id", account}, {"descricao", description}})};
}

} // namespace

// Each test gets its own signed-in station and puts its movements into the fake office before
// openPage(), because the page sends its request when it is built. After openPage() a test calls
// waitLoaded() before it reads the content or the grid.
class TestCashDeskPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;
    // Set by the route's builder in openPage(). A QPointer turns null by itself when the page is
    // destroyed, so it never dangles once the window is gone.
    QPointer<CashDeskPage> m_page;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Opens the page through a named route, as the program would, rather than as a bare widget.
    // The builder lambda records the page it creates, and the final wait returns once that has
    // happened; the movements may still be loading then.
    void openPage()
    {
        RouteTable pages;
        pages.insert(QStringLiteral("/cashDesk/"), [this] {
            auto *page = new CashDeskPage;
            m_page = page;
            return page;
        });
        m_window = test::openNavigatorWindow(std::move(pages), QSize(1280, 720));
        [[maybe_unused]] auto pushed =
            m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/cashDesk/")));
        QTRY_VERIFY(m_page);
    }

    // Ends on any state except loading, so empty and failed pass as well as data; a test that
    // cares which one it got compares the state itself. It also passes at once if a second load
    // has not started yet.
    void waitLoaded()
    {
        QTRY_VERIFY(m_page->content()->state() != AppAsyncBuilderBase::State::loading);
    }

    // Path and raw query are joined, so comparing the strings checks the filter that was sent as
    // well as the address.
    QStringList movementRequests() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requestsTo("GET", QStringLiteral("/financeiro/movimento")))
            out << request.path + QLatin1Char('?') + QString::fromLatin1(request.rawQuery);
        return out;
    }

    // The column's texts in every row, as the grid shows them.
    QStringList column(const QString &title) const
    {
        // Without a grid the result is a marker text, so a comparison fails with a readable
        // message instead of following a null pointer.
        QTableView *grid = m_page->grid();
        if (!grid)
            return {QStringLiteral("<no grid>")};
        // The position comes from the source's own title list, so tests name a column by its
        // header and keep working if the order changes.
        const int index = int(CashDeskDataGridSource::columnTitles().indexOf(title));
        QStringList out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, index).data().toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // The station comes first because the later steps write into the office and the store it
        // sets up. Clearing the requests comes last: what was asked before the page opened must
        // not count in movementRequests().
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        // The operator holds "Caixa Salão" (account 4) and "Caixa Balcão" (account 5).
        globalNotifier().updateUserAccounts({account(31, 4, "Caixa Salão"), account(32, 5, "Caixa Balcão")});
        // The page filters its request by this id. The write is waited for, so the value is in
        // place before any page reads it.
        test::waitFor(Memory1::write(Keys::employeeId, Json(10)));
        office().state()["movimentos"] = Json::array();
        office().clearRequests();
    }

    void cleanup()
    {
        // The window goes first, while the account list and the station are still there for its
        // page. The notifier is global, so its accounts are emptied here or the next test would
        // start with them.
        m_window = {};
        globalNotifier().updateUserAccounts({});
        m_station.reset();
    }

    void asksForTheEmployeesMovements()
    {
        openPage();
        waitLoaded();
        // The whole list is compared, so a second request or another query parameter would fail
        // the test too.
        QCOMPARE(movementRequests(), QStringList{QStringLiteral("/financeiro/movimento?Funcionario=10")});
    }

    void noMovementsShowTheButtonAndAnEmptyArea()
    {
        openPage();
        waitLoaded();
        // An empty reply has a state of its own, apart from data and failed. The area then still
        // shows a widget, but one with no children, and no grid is made.
        QCOMPARE(m_page->content()->state(), AppAsyncBuilderBase::State::empty);
        QVERIFY(m_page->addButton()->isVisible());
        QCOMPARE(m_page->addButton()->text(), QString());
        QVERIFY(!m_page->grid());
        QWidget *shown = m_page->content()->shown();
        QVERIFY(shown);
        QVERIFY(shown->findChildren<QWidget *>().isEmpty());
    }

    void columnsInOrder()
    {
        // One movement is needed because an empty list makes no grid at all, and then there would
        // be no header to read.
        office().state()["movimentos"] = Json::array({movement(1, 5)});
        openPage();
        waitLoaded();
        QTableView *grid = m_page->grid();
        QVERIFY(grid);
        QStringList titles;
        for (int section = 0; section < grid->model()->columnCount(); ++section)
            titles << grid->model()->headerData(section, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Abertura", "Conta-corrente", "Data fechamento", "Hora fechamento",
                                      "Valor abertura", "Total entrada", "Total saida", "Saldo", "Situação"}));
        QCOMPARE(grid->horizontalHeader()->height(), 30);
        QCOMPARE(grid->rowHeight(0), 30);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::NoSelection);
    }

    void threeMovementsOnTwoAccounts()
    {
        // Movement 4 was opened by employee 11, so three rows are expected out of four. The other
        // three keep their order, and their accounts 5, 4 and 5 become the operator's names for
        // them.
        office().state()["movimentos"] =
            Json::array({movement(1, 5), movement(2, 4), movement(3, 5), movement(4, 5, {{"funcionarioAberturaId", 11}})});
        openPage();
        waitLoaded();
        QCOMPARE(column(QStringLiteral("Conta-corrente")),
                 (QStringList{"Caixa Balcão", "Caixa Salão", "Caixa Balcão"}));
        QCOMPARE(column(QStringLiteral("Abertura")), (QStringList{"2026-12-11", "2026-12-12", "2026-12-13"}));
    }

    // What each cell shows: nothing formatted, "-" where there is nothing to show.
    void cellTexts_data()
    {
        // Each row changes one default movement through extra, then names a column and the text
        // expected in it. An empty extra tests the defaults themselves.
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("opening value 150") << Json::object() << "Valor abertura" << "150.0";
        QTest::newRow("fraction kept") << Json{{"saldo", 1923.9}} << "Saldo" << "1923.9";
        // A zero that was sent is a value and shows as "0.0", even when it arrives as an integer;
        // a total that was not sent shows "-", as in the "no entries total" row.
        QTest::newRow("zero") << Json{{"totalSaida", 0}} << "Total saida" << "0.0";
        QTest::newRow("negative") << Json{{"saldo", -12.5}} << "Saldo" << "-12.5";
        // The state is a whole number and gets no decimal, unlike the money columns.
        QTest::newRow("state as its number") << Json{{"situacao", 2}} << "Situação" << "2";
        QTest::newRow("closing date as sent") << Json{{"dataFechamento", "2026-12-15T00:00:00"}} << "Data fechamento"
                                              << "2026-12-15T00:00:00";
        QTest::newRow("closing time as sent") << Json{{"horaFechamento", "23:48"}} << "Hora fechamento" << "23:48";
        QTest::newRow("empty closing date") << Json::object() << "Data fechamento" << "-";
        // Null, blank and absent are three different inputs, and all three must end as "-".
        QTest::newRow("null closing time") << Json{{"horaFechamento", nullptr}} << "Hora fechamento" << "-";
        QTest::newRow("blank text") << Json{{"dataFechamento", ""}} << "Data fechamento" << "-";
        QTest::newRow("no entries total") << Json::object() << "Total entrada" << "-";
        // Account 99 exists in the movement but not in the operator's list, so there is no name to
        // show and the number itself must not appear.
        QTest::newRow("unknown account") << Json{{"contaCorrenteId", 99}} << "Conta-corrente" << "-";
        QTest::newRow("no account") << Json{{"contaCorrenteId", Json(Json::value_t::discarded)}} << "Conta-corrente"
                                    << "-";
    }
    void cellTexts()
    {
        QFETCH(Json, extra);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        // With a single movement the column holds exactly one text, so the whole column can be
        // compared with the expected one.
        office().state()["movimentos"] = Json::array({movement(1, 5, extra)});
        openPage();
        waitLoaded();
        QCOMPARE(column(title), QStringList{shown});
    }

    // The rows keep the movement's id as "Codigo", which no column shows.
    void rowsCarryTheCode()
    {
        // The source is built directly, without a page or a request. Its account list is empty, so
        // account 5 has no name here.
        CashDeskDataGridSource source({Movimento::fromJson(movement(77, 5, {{"saldo", 10.25}}))}, {});
        QCOMPARE(source.rows().size(), std::size_t(1));
        QCOMPARE(source.rows()[0].front().name, QStringLiteral("Codigo"));
        // Ten cells for nine columns, because the code comes first. Id 77 gives the date
        // 2026-12-17; the account, closing date and closing time are "-"; 150.0 is the default
        // opening value; both totals are "-"; the balance is 10.25 and the state 1.
        QCOMPARE(source.buildRow(0),
                 (QStringList{"77", "2026-12-17", "-", "-", "-", "150.0", "-", "-", "10.25", "1"}));
        QVERIFY(!CashDeskDataGridSource::columnTitles().contains(QStringLiteral("Codigo")));
    }

    void failureShowsTheErrorViewAndTheNextBuildAsksAgain()
    {
        office().state()["movimentos"] = Json::array({movement(1, 5)});
        // The scripted 500 answers the first request. The second one is answered from the office's
        // state, which already holds the movement, so the same test can see both the failure and
        // the recovery.
        office().script("GET", QStringLiteral("/financeiro/movimento"),
                        {.reply = FakeReply::json(500, Json{{"message", "Falha no servidor"}})});
        openPage();
        waitLoaded();
        QCOMPARE(m_page->content()->state(), AppAsyncBuilderBase::State::failed);
        QVERIFY(qobject_cast<AsyncErrorView *>(m_page->content()->shown()));
        QVERIFY(m_page->addButton()->isVisible());
        // One request so far: the page does not try again by itself after a failure.
        QCOMPARE(movementRequests().size(), 1);

        m_page->build();
        // The wait is on the request count first, because the state is still failed from the first
        // load and waitLoaded() would return at once.
        QTRY_COMPARE(movementRequests().size(), 2);
        QTRY_COMPARE(m_page->content()->state(), AppAsyncBuilderBase::State::data);
        QCOMPARE(column(QStringLiteral("Conta-corrente")), QStringList{QStringLiteral("Caixa Balcão")});
    }

    // Covered by another route and shown again, the page builds and asks again.
    void shownAgainAsksAgain()
    {
        openPage();
        waitLoaded();
        // Hiding and showing the widget stands in for another route covering the page and leaving
        // again. As after a rebuild, the second request is awaited before the state.
        m_page->hide();
        m_page->show();
        QTRY_COMPARE(movementRequests().size(), 2);
        waitLoaded();
    }

    void withoutAnEmployeeNothingIsAsked()
    {
        // Removed after init() stored it and before the page opens. With no id to filter by, the
        // page must fail without sending a request for everybody's movements.
        test::waitFor(Memory1::remove(Keys::employeeId));
        openPage();
        waitLoaded();
        QCOMPARE(m_page->content()->state(), AppAsyncBuilderBase::State::failed);
        QVERIFY(movementRequests().isEmpty());
    }

    void pictures()
    {
        // The three rows cover an open movement, a closed one with all its totals, and one on an
        // unknown account, so the pictures show names, numbers and "-" together.
        office().state()["movimentos"] = Json::array(
            {movement(1, 5),
             movement(2, 4, {{"dataFechamento", "2026-12-12"}, {"horaFechamento", "23:48"}, {"situacao", 2},
                             {"totalEntrada", 1843.9}, {"totalSaida", 120.0}, {"saldo", 1873.9}}),
             movement(3, 99)});
        for (const bool dark : {false, true}) {
            QVERIFY(test::installRealLook(dark));
            openPage();
            // Once more over the open window, as the theme switch does on a station.
            QVERIFY(test::installRealLook(dark));
            waitLoaded();
            QTest::qWait(300);
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("cash_desk_page_")
                                                              + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                              + QStringLiteral(".png")));
            // Closes this round's window before the next round opens a page in the other look.
            m_window = {};
        }
        // The look belongs to the whole process and initTestCase() sets it just once, so the light
        // one is put back here.
        QVERIFY(test::installRealLook(false));
    }
};

// QTEST_MAIN creates the application object that widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCashDeskPage)
#include "tst_cash_desk_page.moc"
