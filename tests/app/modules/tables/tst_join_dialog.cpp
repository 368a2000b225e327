// Joining tables and cards: which places may be origin or destination, the dialog driven
// by taps and typed numbers, its second confirmation, and the table map and the card list
// sending the join to the fake back office.

#include "app/core/access/text_failure.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/text_controller.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/join_dialog.h"
#include "app/modules/tables/tables_page.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/app_section_header.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/prompt_answers.h"
#include "support/real_look.h"
#include "support/scoped_seam.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QCoroTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// Lets these types travel through QVariant, which the columns of the data-driven tests below are
// built on.
Q_DECLARE_METATYPE(TableModel)
Q_DECLARE_METATYPE(std::vector<TableModel>)

namespace {

// A place with an open sale. The sale's id is 800 plus the number, so table 3 has sale 803.
// `value` is the net value of the sale and may be missing; `total` is the model's own figure,
// which takes precedence over it, as rules_data() shows. Without a customer the name stays unset
// rather than empty.
TableModel busy(int number, std::optional<double> value, const QString &customer = {},
                std::optional<double> total = std::nullopt)
{
    Orcamento sale;
    sale.id = 800 + number;
    sale.tipoPedido = 5;
    sale.valorLiquido = value;
    if (!customer.isEmpty())
        sale.clienteNome = customer;
    return TableModel(sale, TableStatus::busy, number, 5, total);
}

// The value defaults to 10 so that it is the status, and not a lack of consumption, that keeps the
// place from being an origin.
TableModel withStatus(int number, TableStatus status, double value = 10)
{
    Orcamento sale;
    sale.id = 800 + number;
    sale.valorLiquido = value;
    return TableModel(sale, status, number, 5);
}

// A place without any sale, unlike a busy one whose sale is worth nothing.
TableModel freePlace(int number)
{
    return TableModel(std::nullopt, TableStatus::open, number, 5);
}

// Keeps the order of the grid, so a comparison checks the sorting and the repeated numbers too.
QList<int> numbersOf(const QList<JoinTile *> &tiles)
{
    QList<int> out;
    for (JoinTile *tile : tiles)
        out << tile->model().number();
    return out;
}

// Brings the dialog's vector to the QList type the expected values are written in.
QList<int> toList(const std::vector<int> &numbers)
{
    return QList<int>(numbers.begin(), numbers.end());
}

QList<int> numbersOf(const std::vector<TableModel> &models)
{
    QList<int> out;
    for (const TableModel &model : models)
        out << model.number();
    return out;
}

} // namespace

// A test drives the dialog alone, through open() with places made up above, or through a page with
// the fake office behind it. The dialog and its second confirmation are separate routes: dialog()
// and confirmation() look at the top one and so tell which of the two is showing. The answer
// arrives in m_result once the dialog has closed. Taps and typed numbers go through helpers that
// find the tiles anew each time, as the grids are rebuilt after a choice.
class TestJoinDialog : public QObject
{
    Q_OBJECT
    std::optional<test::ScopedSeam<TableCardWidget::SaleOpener>> m_openerSeam;

    std::unique_ptr<test::SignInStation> m_station;
    std::unique_ptr<UpdateStream> m_stream;
    test::NavigatorWindow m_window;
    // The dialog's answer once it closed: none inside when it closed without a selection.
    std::optional<std::optional<JoinSelection>> m_result;
    // The tables whose sale was asked to open, in order, recorded by the opener installed in
    // init().
    QList<int> m_opened;
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown
    // Set when the page is built and null again once the window has destroyed it.
    QPointer<TablesPage> m_tables;
    QPointer<CardPage> m_cards;
    // The table map's fetch; the real one when empty.
    std::function<QCoro::Task<std::vector<TableModel>>()> m_fetch;

    // Dereferences the station, so it may be used between init() and cleanup() only.
    fakes::FakeBackOffice &office() { return *m_station->office; }
    // The delay source given to UpdateStream in init(): it finishes at once with a fixed number
    // and adds no request to the log that sent() reads.
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    // Pages are built when pushed, and that is when the stream and the fetch are read, so m_fetch
    // must be set before pushPage(). A failed QVERIFY here ends this helper, not the calling test.
    void openWindow()
    {
        RouteTable pages;
        pages.insert(QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); });
        pages.insert(QStringLiteral("/tables/"), [this] {
            TablesPage::Options options;
            // Not owned by the page; cleanup() destroys the window before the stream for this
            // reason.
            options.stream = m_stream.get();
            options.focusPeriod = 50ms;
            options.fetch = m_fetch;
            return m_tables = new TablesPage(options);
        });
        pages.insert(QStringLiteral("/cards/"), [this] {
            CardPage::Options options;
            options.stream = m_stream.get();
            options.focusPeriod = 50ms;
            return m_cards = new CardPage(options);
        });
        m_window = test::openNavigatorWindow(std::move(pages), QSize(1280, 860));
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
    }

    void pushPage(const QString &name)
    {
        // The task is dropped on purpose: the test needs control back while the page is open.
        [[maybe_unused]] auto pushed = m_window.navigator->push(m_window.navigator->namedRoute(name));
    }

    // Runs the dialog and stores its answer. It takes its data as parameters because they are kept
    // in the coroutine's own frame while it is suspended, which a lambda's captures would not be.
    // `into` has to stay valid until the dialog closes; it points at a member of the fixture.
    static QCoro::Task<void> await(std::optional<std::optional<JoinSelection>> *into, QString noun,
                                   std::vector<TableModel> tables)
    {
        // Suspends here for as long as the dialog is open. The assignment after it fills the outer
        // optional even when the selection is empty, and that is how a test tells "closed without
        // a choice" from "still open".
        std::optional<JoinSelection> selection = co_await showJoinDialog(noun, std::move(tables));
        *into = selection;
    }

    // Null while the second confirmation covers the dialog, since just the top route is looked at.
    // Waiting until this equals the earlier pointer is how the tests know that the confirmation
    // has closed and the same dialog is back.
    JoinDialog *dialog() const
    {
        Route *top = m_window.navigator->topRoute();
        return top ? qobject_cast<JoinDialog *>(top->content()) : nullptr;
    }

    // Matches whichever AppDialogShell is on top, including the one that reports a failed join.
    // Callers look for a JoinSummary inside it to know that it is the confirmation.
    AppDialogShell *confirmation() const
    {
        Route *top = m_window.navigator->topRoute();
        return top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
    }

    // Shows the dialog over a plain home page, without the table map or the card list. Null when
    // it does not appear in time.
    JoinDialog *open(const QString &noun, std::vector<TableModel> tables)
    {
        openWindow();
        pushPage(QStringLiteral("/home/"));
        // Cleared before the launch, so that an answer from an earlier dialog in the same test is
        // not taken for this one's.
        m_result.reset();
        // Not awaited, because the task ends when the dialog closes and the test has to operate it
        // before that.
        launchTask(await(&m_result, noun, std::move(tables)), QStringLiteral("test"));
        if (!QTest::qWaitFor([this] { return dialog() != nullptr; }))
            return nullptr;
        return dialog();
    }

    // Titles of the toasts now in the navigator's overlay, so an empty list means that no notice
    // is showing.
    QStringList notices() const
    {
        QStringList out;
        for (TavroToast *toast : m_window.navigator->overlayLayer()->findChildren<TavroToast *>())
            out << toast->title();
        return out;
    }

    // Replaces the text: whatever the field held is cleared first, then the keys are sent one by
    // one as a user would type them.
    static void type(AppSearchField *field, const QString &text)
    {
        field->editor()->setFocus();
        field->controller()->clear();
        QTest::keyClicks(field->editor(), text);
    }

    static void enter(QWidget *at) { QTest::keyClick(at, Qt::Key_Return); }

    static void tap(JoinTile *tile) { QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center()); }

    // A tile of the grid as it is drawn now (a grid rebuilt after a choice lays its tiles
    // out on the next turn of the event loop).
    static JoinTile *tileOf(std::function<QList<JoinTile *>()> tiles, int number, int nth = 0)
    {
        // The tiles come through a function so that they are read again at each poll; a list taken
        // once could hold tiles of a grid that has been replaced. Null after two seconds without a
        // match.
        JoinTile *found = nullptr;
        QTest::qWaitFor([&] {
            int skip = nth;
            for (JoinTile *tile : tiles()) {
                // The counter goes down on matching numbers only, since && skips it for the
                // others. With tiles 12, 12, 4, number 12 and nth 1, the first 12 lowers skip from
                // 1 to 0 and the second is returned.
                if (tile->model().number() == number && skip-- == 0) {
                    found = tile;
                    return true;
                }
            }
            return false;
        }, 2000);
        return found;
    }
    static JoinTile *origin(JoinDialog *join, int number, int nth = 0)
    {
        return tileOf([join] { return join->originTiles(); }, number, nth);
    }
    static JoinTile *destination(JoinDialog *join, int number, int nth = 0)
    {
        return tileOf([join] { return join->destinationTiles(); }, number, nth);
    }

    // The first button below `root` with exactly this label, or null.
    detail::DialogButton *buttonOf(QWidget *root, const QString &label) const
    {
        for (auto *button : root->findChildren<detail::DialogButton *>()) {
            if (button->label() == label)
                return button;
        }
        return nullptr;
    }

    // The writes the fake office has received, in order, as "POST /vendas/venda". Reads and
    // requests under /sistema/ are left out, so that a test can compare the complete list without
    // naming them.
    QStringList sent() const
    {
        QStringList log;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.method == "GET" || request.path.startsWith(QLatin1String("/sistema/")))
                continue;
            log << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        }
        return log;
    }

private Q_SLOTS:
    // Done once for the whole class: the look belongs to the application, and the authorizer makes
    // a join ask for a supervisor, which the answers set in init() then supply.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        AccessRepository::installServerAuthorizer();
    }

    // Builds the station first, since the stored values and office() need it, and clears the
    // request log last, so that the requests of the sign-in do not appear in sent().
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        // Employee 10 and account 3 are the ones named in the open cash movement of
        // tableMapJoin().
        test::waitFor(Memory1::write(Keys::employeeId, Json(10)));
        test::waitFor(Memory1::write(Keys::employeeIdAccountId, Json(3)));
        // Gives the map six tables, the number tableMapJoin() expects to find in the dialog.
        test::waitFor(Memory1::write(Keys::totalTables, Json(6)));
        m_stream = std::make_unique<UpdateStream>(&TestJoinDialog::longDelay, 1s);
        m_opened.clear();
        // Replaces the opening of a sale by a note of its number, so a test can check which table
        // would open without leaving the page.
        m_openerSeam.emplace(&TableCardWidget::setSaleOpener, 
            [this](QWidget *, const TableModel &table, std::optional<TableCardAction>) { m_opened << table.number(); });
        // The supervisor's answer by default; the refused case of tableMapJoin() takes it away.
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("juntar")});
        office().clearRequests();
    }

    // The window is destroyed before the things its pages point to: the fetch, the stream, the
    // station. The opener is put back here too, because the one installed in init() captures this
    // fixture and writes to m_opened.
    void cleanup()
    {
        m_window = {};
        // Without this the next test that opens the map would get this test's fetch instead of the
        // real one.
        m_fetch = {};
        m_prompt.reset();
        m_openerSeam.reset();
        generalInvoiceNotifier().clearState();
        m_stream.reset();
        m_station.reset();
    }

    // Who may give and who may receive. An origin must be busy and have a net value above zero; a
    // destination may be busy or free; closing and closed places are neither, and a number of zero
    // or below rules out both.
    void rules_data()
    {
        QTest::addColumn<TableModel>("model");
        QTest::addColumn<bool>("origin");
        QTest::addColumn<bool>("destination");
        QTest::addColumn<double>("value");
        QTest::newRow("busy with consumption") << busy(3, 12.5) << true << true << 12.5;
        QTest::newRow("busy, net value 0") << busy(3, 0.0) << false << true << 0.0;
        QTest::newRow("busy, no net value anywhere") << busy(3, std::nullopt) << false << true << 0.0;
        // The sale says 0 and the model 7, and the place may be an origin: the model's total
        // decides.
        QTest::newRow("the model's total wins over the sale's") << busy(3, 0.0, {}, 7.0) << true << true << 7.0;
        // The reverse: a total of 0 counts as a value, so the sale's 9 is not used instead and the
        // place has nothing to move.
        QTest::newRow("a total of 0 wins too") << busy(3, 9.0, {}, 0.0) << false << true << 0.0;
        // Both rows have a value of 10 left, so it is the status alone that bars them.
        QTest::newRow("closing") << withStatus(3, TableStatus::closing) << false << false << 10.0;
        QTest::newRow("closed") << withStatus(3, TableStatus::closed) << false << false << 10.0;
        QTest::newRow("free") << freePlace(3) << false << true << 0.0;
        // A card whose number is missing reads as card 0: it is nobody's place.
        QTest::newRow("busy, numbered 0") << busy(0, 12.5) << false << false << 12.5;
        QTest::newRow("free, numbered 0") << freePlace(0) << false << false << 0.0;
        QTest::newRow("busy, numbered below 0") << busy(-1, 12.5) << false << false << 12.5;
    }
    void rules()
    {
        QFETCH(TableModel, model);
        QFETCH(bool, origin);
        QFETCH(bool, destination);
        QFETCH(double, value);
        QCOMPARE(JoinRules::canBeOrigin(model), origin);
        QCOMPARE(JoinRules::canBeDestination(model), destination);
        QCOMPARE(JoinRules::netValue(model), value);
    }

    // The search looks into the three-digit form of the number and into the customer's name. Place
    // 15 is read as "015", which contains 5, while 12 is "012", which does not.
    void matches_data()
    {
        QTest::addColumn<TableModel>("model");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // Blanks alone count as no search, and then a place matches whatever its number.
        QTest::newRow("empty query") << busy(7, 1) << QStringLiteral("  ") << true;
        QTest::newRow("5 is 5") << busy(5, 1) << QStringLiteral("5") << true;
        QTest::newRow("5 inside 015") << busy(15, 1) << QStringLiteral("5") << true;
        // Possible because the number is compared in its padded form; a plain "5" would not
        // contain "05".
        QTest::newRow("05 inside 005") << busy(5, 1) << QStringLiteral("05") << true;
        QTest::newRow("5 not in 012") << busy(12, 1) << QStringLiteral("5") << false;
        QTest::newRow("5 in the customer's name") << busy(12, 1, QStringLiteral("Mesa do 5º andar")) << QStringLiteral("5")
                                                << true;
        // Checks two things at once: blanks around the text are dropped and letter case is
        // ignored.
        QTest::newRow("name in lower case") << busy(12, 1, QStringLiteral("Ana Souza")) << QStringLiteral(" SOUZA ")
                                            << true;
        // "CONSUMIDOR FINAL" marks a sale without a named customer, so searching for it must not
        // list such sales.
        QTest::newRow("final consumer is no name") << busy(12, 1, QStringLiteral("CONSUMIDOR FINAL"))
                                                   << QStringLiteral("consumidor") << false;
        QTest::newRow("free place has no name") << freePlace(12) << QStringLiteral("ana") << false;
    }
    void matches()
    {
        QFETCH(TableModel, model);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        QCOMPARE(JoinRules::matches(model, query), matches);
    }

    // The filter starts on the free places when there are any; the counts of the chips
    // ignore the search; with nothing busy the origin grid says so.
    void startState_data()
    {
        QTest::addColumn<QString>("noun");
        QTest::addColumn<std::vector<TableModel>>("tables");
        QTest::addColumn<bool>("startsOpen");
        QTest::addColumn<int>("busyCount");
        QTest::addColumn<int>("openCount");
        QTest::addColumn<QString>("originEmpty");
        // Tables 1 and 3 make two busy ones: 3 counts although it has no consumption, and table 4,
        // which is closing, counts on neither chip.
        QTest::newRow("tables with free ones")
            << QStringLiteral("Mesa")
            << std::vector<TableModel>{busy(1, 5), freePlace(2), busy(3, 0), withStatus(4, TableStatus::closing)}
            << true << 2 << 1 << QString();
        // With no free place to offer, the filter starts on the busy ones.
        QTest::newRow("cards in variable mode")
            << QStringLiteral("Comanda") << std::vector<TableModel>{busy(7, 5), busy(9, 8)} << false << 2 << 0 << QString();
        // Nothing is busy, so no origin can be offered and the grid shows its text from the start.
        QTest::newRow("all free") << QStringLiteral("Mesa") << std::vector<TableModel>{freePlace(1), freePlace(2)} << true
                                  << 0 << 2 << QStringLiteral("Nenhuma mesa ocupada com consumo");
    }
    void startState()
    {
        QFETCH(QString, noun);
        QFETCH(std::vector<TableModel>, tables);
        QFETCH(bool, startsOpen);
        QFETCH(int, busyCount);
        QFETCH(int, openCount);
        QFETCH(QString, originEmpty);
        JoinDialog *join = open(noun, tables);
        QVERIFY(join);
        QCOMPARE(join->filter() == JoinDialog::DestinationFilter::open, startsOpen);
        QCOMPARE(join->openChip()->isSelected(), startsOpen);
        QCOMPARE(join->busyChip()->isSelected(), !startsOpen);
        QCOMPARE(join->busyChip()->count(), std::optional<int>(busyCount));
        QCOMPARE(join->openChip()->count(), std::optional<int>(openCount));
        QCOMPARE(join->originEmptyText(), originEmpty);
        QCOMPARE(join->shell()->header()->titleText()->text(), QStringLiteral("Junção de ") + noun + QStringLiteral("s"));
        QCOMPARE(join->shell()->header()->subtitleText()->text(),
                 QStringLiteral("Selecione as ") + noun.toLower() + QStringLiteral("s de origem e a ") + noun.toLower()
                     + QStringLiteral(" de destino"));
        QCOMPARE(join->originHeader()->count(), QString());
        QCOMPARE(join->summaryBar()->textLabel()->text(),
                 QStringLiteral("Escolha ao menos uma ") + noun.toLower() + QStringLiteral(" de origem."));
        QVERIFY(!join->confirmButton()->isEnabled());
        // The dialog itself has the focus, not a field, which is what lets a test send Enter and
        // Esc straight to it.
        QVERIFY(join->hasFocus());
        // No place in the rows contains 77, so the search matches nothing, yet the chip below must
        // still show the full count.
        join->originText()->setText(QStringLiteral("77"));
        QCOMPARE(join->busyChip()->count(), std::optional<int>(busyCount));
        // An empty grid under a search says that nothing was found, in place of the text for
        // having nothing busy.
        if (join->originCandidates().empty())
            QCOMPARE(join->originEmptyText(), QStringLiteral("Nenhuma ") + noun.toLower() + QStringLiteral(" encontrada"));
    }

    // A number typed in the origin field and Enter: the place with that number, else the
    // first tile the text filters to, else the notice.
    void typedOrigin_data()
    {
        QTest::addColumn<QString>("noun");
        QTest::addColumn<std::vector<TableModel>>("tables");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("notice");
        // 15 stands before 5 on purpose: both contain the typed 5, so choosing 5 shows that the
        // exact number goes ahead of the first match.
        const std::vector<TableModel> both{busy(15, 3), busy(5, 2), freePlace(6)};
        QTest::newRow("5 itself") << QStringLiteral("Comanda") << both << QStringLiteral("5") << QList<int>{5} << QString();
        // The exact place 5 has no consumption, so the choice falls to 15, the first eligible
        // place that contains the digit.
        QTest::newRow("15 when 5 cannot be an origin")
            << QStringLiteral("Comanda") << std::vector<TableModel>{busy(5, 0), busy(15, 3)} << QStringLiteral("5")
            << QList<int>{15} << QString();
        // Three places contain a 5 and each is barred for a different reason: no consumption,
        // closing, free.
        QTest::newRow("no eligible place, tables")
            << QStringLiteral("Mesa") << std::vector<TableModel>{busy(5, 0), withStatus(15, TableStatus::closing), freePlace(25)}
            << QStringLiteral("5") << QList<int>{} << QStringLiteral("Mesa \"5\" não pode ser origem");
        QTest::newRow("no eligible place, cards")
            << QStringLiteral("Comanda") << std::vector<TableModel>{busy(5, 0)} << QStringLiteral("5") << QList<int>{}
            << QStringLiteral("Comanda \"5\" não pode ser origem");
        // "ana" is found in "Ana Lima" and in "Mariana"; the first in the list, 8, is taken.
        QTest::newRow("a customer's name")
            << QStringLiteral("Mesa") << std::vector<TableModel>{busy(2, 4, QStringLiteral("Bruno")), busy(8, 4, QStringLiteral("Ana Lima")),
                                                                 busy(9, 4, QStringLiteral("Mariana"))}
            << QStringLiteral("ana") << QList<int>{8} << QString();
    }
    void typedOrigin()
    {
        QFETCH(QString, noun);
        QFETCH(std::vector<TableModel>, tables);
        QFETCH(QString, typed);
        QFETCH(QList<int>, chosen);
        QFETCH(QString, notice);
        JoinDialog *join = open(noun, tables);
        QVERIFY(join);
        type(join->originField(), typed);
        enter(join->originField()->editor());
        QCOMPARE(toList(join->chosenOrigins()), chosen);
        // After a choice the field is emptied, ready for the next origin. After a refusal the text
        // stays, so that it can be corrected.
        if (notice.isEmpty()) {
            QCOMPARE(join->originText()->text(), QString());
            QCOMPARE(join->originHeader()->count(), QStringLiteral("1"));
            QVERIFY(origin(join, chosen.first())->isSelected());
            QCOMPARE(notices(), QStringList());
        } else {
            QCOMPARE(join->originText()->text(), typed);
            QTRY_COMPARE(notices(), QStringList{notice});
        }
        // Nothing else happened: no confirmation, no result.
        QCOMPARE(dialog(), join);
        QVERIFY(!m_result);
    }

    // With the filter on busy places and none of them matching 9, the free table 9 is
    // picked, the filter moves to the free places and, with an origin chosen, the second
    // confirmation opens at once.
    void typedDestination()
    {
        // 9 and 19 both contain the typed 9, so the exact number has to win here as well.
        JoinDialog *join = open(QStringLiteral("Mesa"), {busy(3, 10), busy(4, 20), freePlace(9), freePlace(19)});
        QVERIFY(join);
        // The dialog starts on the free places because there are some, so the busy filter is set
        // by hand.
        join->setFilter(JoinDialog::DestinationFilter::busy);
        tap(origin(join, 3));
        QCOMPARE(toList(join->chosenOrigins()), QList<int>{3});
        type(join->destinationField(), QStringLiteral("9"));
        QCOMPARE(join->destinationEmptyText(), QStringLiteral("Nenhuma mesa encontrada"));
        enter(join->destinationField()->editor());
        QCOMPARE(join->chosenDestination(), std::optional<int>(9));
        QCOMPARE(join->filter(), JoinDialog::DestinationFilter::open);
        // The destination field keeps its text, unlike the origin field, which is emptied after a
        // choice.
        QCOMPARE(join->destinationText()->text(), QStringLiteral("9"));
        QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());

        // A destination nobody can take: the notice, and no confirmation.
        QTest::keyClick(confirmation(), Qt::Key_Escape);
        QTRY_COMPARE(dialog(), join);
        // Table 3 is already chosen as the origin and so cannot be the destination too.
        type(join->destinationField(), QStringLiteral("3"));
        enter(join->destinationField()->editor());
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("Mesa \"3\" não pode ser o destino")});
        // A refused number leaves the earlier destination in place.
        QCOMPARE(join->chosenDestination(), std::optional<int>(9));
        QCOMPARE(dialog(), join);
    }

    // Taps: a second tap undoes the first; a place chosen on one side is blocked on the
    // other; places are chosen by number, so two places numbered 12 go together.
    void taps()
    {
        // Two cards share the number 12 with different values, and card 8 has no consumption, so
        // it can be a destination but is missing from the origins.
        JoinDialog *join = open(QStringLiteral("Comanda"), {busy(12, 5), busy(12, 7), busy(4, 3), busy(8, 0)});
        QVERIFY(join);
        QCOMPARE(join->filter(), JoinDialog::DestinationFilter::busy);
        QTRY_COMPARE(numbersOf(join->originTiles()), (QList<int>{12, 12, 4}));
        // Taps the second of the two cards numbered 12. The list of choices gets the number once,
        // while both tiles show as selected and both are blocked on the other side.
        tap(origin(join, 12, 1));
        QCOMPARE(toList(join->chosenOrigins()), QList<int>{12});
        QVERIFY(origin(join, 12, 0)->isSelected());
        QVERIFY(origin(join, 12, 1)->isSelected());
        QVERIFY(destination(join, 12, 0)->isDisabled());
        QVERIFY(destination(join, 12, 1)->isDisabled());

        // A blocked tile does not react.
        tap(destination(join, 12));
        QCOMPARE(join->chosenDestination(), std::nullopt);

        tap(destination(join, 8));
        QCOMPARE(join->chosenDestination(), std::optional<int>(8));
        // Choosing a destination must leave the origins as they were.
        QVERIFY(origin(join, 12)->isSelected());
        QVERIFY(join->confirmButton()->isEnabled());
        tap(destination(join, 8));
        QCOMPARE(join->chosenDestination(), std::nullopt);
        QVERIFY(!join->confirmButton()->isEnabled());

        // This is the first card 12, though the second one was tapped before: undoing works by
        // number as well.
        tap(origin(join, 12));
        QCOMPARE(toList(join->chosenOrigins()), QList<int>{});

        // The block seen from the other side: a place chosen as destination cannot be tapped as
        // origin.
        tap(destination(join, 4));
        QVERIFY(origin(join, 4)->isDisabled());
        tap(origin(join, 4));
        QCOMPARE(toList(join->chosenOrigins()), QList<int>{});
    }

    // Enter with both fields empty confirms, which needs an origin and a destination.
    void enterWithoutDestinationDoesNothing()
    {
        JoinDialog *join = open(QStringLiteral("Mesa"), {busy(3, 10), busy(4, 20), freePlace(5)});
        QVERIFY(join);
        tap(origin(join, 3));
        // Goes to the dialog and not to a field, so it means confirming and not choosing a typed
        // number.
        enter(join);
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives a
        // confirmation opened by mistake the time to appear.
        QTest::qWait(100);
        QCOMPARE(dialog(), join);
        QCOMPARE(toList(join->chosenOrigins()), QList<int>{3});
        QCOMPARE(join->chosenDestination(), std::nullopt);
        QCOMPARE(notices(), QStringList());
        QVERIFY(!m_result);
    }

    // The summary line follows the choices; the second confirmation shows what moves,
    // The destination is written as the origins are: with its customer when it has one.
    void summaryNamesTheDestinationsCustomer()
    {
        JoinDialog *join = open(QStringLiteral("Comanda"), {busy(3, 10, QStringLiteral("Ana")), busy(15, 20.5, QStringLiteral("BIA"))});
        QVERIFY(join);
        tap(origin(join, 3));
        // No place here is free, so the dialog starts on the busy ones and card 15 can be tapped
        // without changing the filter.
        tap(destination(join, 15));
        enter(join);
        QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());
        QStringList lines;
        // The lines come in the order of the widgets, the origins first and the destination last.
        for (auto *line : confirmation()->findChildren<ThemedText *>(QStringLiteral("joinSummaryLine")))
            lines << line->text();
        QCOMPARE(lines, (QStringList{QStringLiteral("Comanda 003 · Ana"), QStringLiteral("Destino: Comanda 015 · BIA")}));
        QTest::keyClick(confirmation(), Qt::Key_Escape);
        QTRY_COMPARE(dialog(), join);
    }

    // "Voltar" keeps every choice, and confirming gives the origins in the order chosen.
    void summaryAndConfirmation()
    {
        JoinDialog *join = open(QStringLiteral("Mesa"), {busy(3, 10, QStringLiteral("Ana")), busy(4, 20.5), freePlace(5),
                                                         busy(6, 1)});
        QVERIFY(join);
        // Table 4 is tapped before table 3, so that the order of choice differs from the order of
        // the numbers and can be checked in the summary and in the result.
        tap(origin(join, 4));
        QCOMPARE(join->summaryBar()->textLabel()->text(), QStringLiteral("Agora escolha a mesa de destino."));
        tap(origin(join, 3));
        QCOMPARE(join->originHeader()->count(), QStringLiteral("2"));
        tap(destination(join, 5));
        // The line follows the order of the taps, and the numbers are padded to three digits.
        QCOMPARE(join->summaryBar()->textLabel()->text(),
                 QStringLiteral("Mesa 004, Mesa 003  \u2192  Mesa 005. Todos os itens e pagamentos serão transferidos "
                                "para o destino."));

        enter(join);
        QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());
        AppDialogShell *second = confirmation();
        QCOMPARE(second->header()->titleText()->text(), QStringLiteral("Confirmar junção?"));
        QCOMPARE(second->header()->subtitleText()->text(), QStringLiteral("Esta operação não pode ser desfeita"));
        auto *warning = second->findChild<AppCallout *>(QStringLiteral("joinSummaryWarning"));
        QVERIFY(warning);
        QCOMPARE(warning->textLabel()->text(), QStringLiteral("Esta ação NÃO pode ser desfeita."));
        QCOMPARE(second->findChild<ThemedText *>(QStringLiteral("joinSummaryHeading"))->text(),
                 QStringLiteral("2 mesas de origem:"));
        QStringList lines;
        for (auto *line : second->findChildren<ThemedText *>(QStringLiteral("joinSummaryLine")))
            lines << line->text();
        QCOMPARE(lines, (QStringList{QStringLiteral("Mesa 004"), QStringLiteral("Mesa 003 · Ana"),
                                     QStringLiteral("Destino: Mesa 005")}));
        QVERIFY(buttonOf(second, QStringLiteral("Confirmar junção")));

        // Going back closes the confirmation alone, so m_result must still be unset and both
        // choices kept.
        QTest::mouseClick(buttonOf(second, QStringLiteral("Voltar")), Qt::LeftButton);
        QTRY_COMPARE(dialog(), join);
        QCOMPARE(toList(join->chosenOrigins()), (QList<int>{4, 3}));
        QCOMPARE(join->chosenDestination(), std::optional<int>(5));
        QVERIFY(!m_result);

        // The second time the confirmation is opened by the button, where Enter opened it before;
        // both ways lead to the same dialog.
        QTest::mouseClick(join->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());
        QTest::keyClick(confirmation(), Qt::Key_Return);
        QTRY_VERIFY(m_result);
        QVERIFY(m_result->has_value());
        QCOMPARE((*m_result)->destination.number(), 5);
        QCOMPARE(numbersOf((*m_result)->origins), (QList<int>{4, 3}));
        // One Enter in the confirmation ends both routes, not just the top one.
        QVERIFY(!dialog());
    }

    // Esc, "Cancelar" and the title's close control close without a selection.
    void closesWithoutResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("Cancelar") << QStringLiteral("cancel");
        QTest::newRow("close control") << QStringLiteral("close");
    }
    void closesWithoutResult()
    {
        QFETCH(QString, how);
        JoinDialog *join = open(QStringLiteral("Mesa"), {busy(3, 10), freePlace(5)});
        QVERIFY(join);
        // Both choices are made first, so that a complete selection exists and closing has to
        // leave it out of the answer.
        tap(origin(join, 3));
        tap(destination(join, 5));
        if (how == QLatin1String("esc"))
            QTest::keyClick(join, Qt::Key_Escape);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(buttonOf(join, QStringLiteral("Cancelar")), Qt::LeftButton);
        else
            QTest::mouseClick(join->shell()->closeButton(), Qt::LeftButton);
        // The outer optional shows that the dialog has closed, the inner one that it brought no
        // selection.
        QTRY_VERIFY(m_result);
        QVERIFY(!m_result->has_value());
    }

    // The table map joins tables 3 and 4 onto the free table 5 over HTTP: a sale is opened
    // for 5, the join is posted with the supervisor's tokens, a tick goes out and table 5
    // opens; a refusal sends nothing, a failure is shown under the map's title.
    void tableMapJoin_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("joined") << QStringLiteral("joined");
        QTest::newRow("refused") << QStringLiteral("refused");
        QTest::newRow("failed") << QStringLiteral("failed");
    }
    void tableMapJoin()
    {
        QFETCH(QString, outcome);
        // An open cash movement of employee 10 on account 3, the two values init() stores for the
        // person signed in.
        office().state()["movimentos"] =
            Json::array({Json{{"id", 77}, {"situacao", 1}, {"empresaId", 1}, {"funcionarioAberturaId", 10},
                              {"contaCorrenteId", 3}}});
        // Sales on tables 3 and 4 make them busy; table 5 has none and is therefore free.
        office().state()["vendas"] = test::sales(test::openSaleOfType(5, 803, "003", {{"vendedorId", 10}}),
                                                 test::openSaleOfType(5, 804, "004", {{"vendedorId", 10}}));
        // Without an answer the supervisor's prompt counts as refused.
        if (outcome == QLatin1String("refused"))
            m_prompt->answer.reset();
        // Just the join itself is refused by the server; the sale for table 5 is not scripted to
        // fail.
        if (outcome == QLatin1String("failed"))
            office().script("POST", QStringLiteral("/vendas/venda/juncaoPedido"),
                            FakeScript{.reply = FakeReply::json(400, Json{{"message", "Mesa bloqueada"}})});
        openWindow();
        pushPage(QStringLiteral("/tables/"));
        // The map has to have loaded before the log is cleared and the join is asked for.
        QTRY_VERIFY(m_tables && m_tables->findChild<QWidget *>(QStringLiteral("table-3")));
        office().clearRequests();
        // Set up after the map has loaded, so that the count covers the join and not what came
        // before.
        QSignalSpy ticks(m_stream.get(), &UpdateStream::tick);

        QTest::mouseClick(m_tables->findChild<QWidget *>(QStringLiteral("tableJoinButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        JoinDialog *join = dialog();
        // The dialog gets the whole map, which has the six tables stored in init(), and not only
        // those that can take part.
        QCOMPARE(join->tables().size(), std::size_t(6));
        tap(origin(join, 3));
        tap(origin(join, 4));
        // Table 5 can be tapped directly, as the dialog starts on the free places.
        tap(destination(join, 5));
        enter(join);
        QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());
        QTest::keyClick(confirmation(), Qt::Key_Return);

        if (outcome == QLatin1String("joined")) {
            QTRY_COMPARE(m_opened, QList<int>{5});
            // The body and tokens of both writes are the repository's (tst_join_tables).
            QCOMPARE(sent(), (QStringList{QStringLiteral("POST /vendas/venda"), QStringLiteral("POST /vendas/venda/juncaoPedido")}));
            // One prompt is enough for both writes, and its text names the destination.
            QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Juntar mesas e transferir os itens para a mesa 5")});
            QTRY_COMPARE(ticks.size(), 1);
            // The checks after the branches are for a join that did not happen, so the successful
            // case has to leave here.
            return;
        }
        if (outcome == QLatin1String("refused")) {
            // The prompt shows that the refusal came after the question. The pause then gives a
            // write sent in spite of it the time to reach the log.
            QTRY_COMPARE(m_prompt->asked.size(), 1);
            QTest::qWait(200);
            QCOMPARE(sent(), QStringList());
            // No dialog is left open, not even one reporting an error: the map itself is on top.
            QCOMPARE(m_window.navigator->topRoute()->kind(), Route::Kind::Page);
        } else {
            // The failure is shown in an AppDialogShell too, so a missing JoinSummary tells it
            // from the confirmation that was there a moment ago.
            QTRY_VERIFY(confirmation() && !confirmation()->findChild<JoinSummary *>());
            QCOMPARE(confirmation()->header()->titleText()->text(), QStringLiteral("Não foi possível juntar as mesas"));
        }
        QCOMPARE(m_opened, QList<int>());
        QCOMPARE(ticks.size(), 0);
    }

    // The join waits for the map's load running when it is asked for, and opens nothing
    // when that load fails.
    void waitsForTheMapsLoad_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("load ends") << false;
        QTest::newRow("load fails") << true;
    }
    void waitsForTheMapsLoad()
    {
        QFETCH(bool, failing);
        // Shared, so that copies of the fetch count their calls together.
        auto calls = std::make_shared<int>(0);
        // The captures live in the function object and not in the coroutine's frame, so that
        // object must still exist when the sleep ends. The one in m_fetch is kept until cleanup()
        // has destroyed the window.
        m_fetch = [calls, failing]() -> QCoro::Task<std::vector<TableModel>> {
            const int call = ++*calls;
            co_await QCoro::sleepFor(150ms);
            // The first call succeeds in both rows, since the map has to be shown before its
            // button can be pressed.
            if (call > 1 && failing)
                throw TextFailure(QStringLiteral("Falha ao ler as mesas"));
            // The answer tells which load it came from: the first gives tables 1 and 2, the second
            // 1 and 3.
            co_return std::vector<TableModel>{busy(1, 5), freePlace(call + 1)};
        };
        openWindow();
        pushPage(QStringLiteral("/tables/"));
        QTRY_VERIFY(m_tables && m_tables->findChild<QWidget *>(QStringLiteral("table-1")));
        // Starts the second load, which takes 150 ms, so the click that follows falls while it is
        // running.
        m_tables->refresh();
        QTest::mouseClick(m_tables->findChild<QWidget *>(QStringLiteral("tableJoinButton")), Qt::LeftButton);
        // Checked right after the click: the dialog must not open on the places of the first load.
        QVERIFY(!dialog());
        if (failing) {
            // Well past the 150 ms of the load, so a dialog opened in spite of the failure would
            // be on top by now.
            QTest::qWait(400);
            QVERIFY(!dialog());
            return;
        }
        QTRY_VERIFY(dialog());
        // Table 3 comes from the second load, so the dialog did wait for it; the first load would
        // give 1 and 2.
        QCOMPARE(numbersOf(dialog()->tables()), (QList<int>{1, 3}));
    }

    // The card list offers its own list with the noun "Comanda" and its own failure title.
    void cardListJoin()
    {
        // Sales of type 4 are cards; in tableMapJoin() the tables use type 5.
        office().state()["vendas"] = test::sales(test::openSaleOfType(4, 901, "007"), test::openSaleOfType(4, 902, "012"));
        office().script("POST", QStringLiteral("/vendas/venda/juncaoPedido"),
                        FakeScript{.reply = FakeReply::json(400, Json{{"message", "Comanda bloqueada"}})});
        // Without a fixed number of cards the list holds the cards in use and no free ones. That
        // is why the dialog starts on the busy filter and the other chip counts 0.
        test::waitFor(Memory1::write(Keys::isFixedCardAmount, Json(false)));
        openWindow();
        pushPage(QStringLiteral("/cards/"));
        QTRY_VERIFY(m_cards && m_cards->findChild<QWidget *>(QStringLiteral("card-12")));
        QTest::mouseClick(m_cards->findChild<QWidget *>(QStringLiteral("cardJoinButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        JoinDialog *join = dialog();
        QCOMPARE(join->noun(), QStringLiteral("Comanda"));
        QCOMPARE(join->filter(), JoinDialog::DestinationFilter::busy);
        QCOMPARE(join->openChip()->count(), std::optional<int>(0));
        type(join->originField(), QStringLiteral("7"));
        enter(join->originField()->editor());
        // With the origin already chosen, Enter on a typed destination also opens the
        // confirmation, so no further step is needed.
        type(join->destinationField(), QStringLiteral("12"));
        enter(join->destinationField()->editor());
        QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());
        QTest::keyClick(confirmation(), Qt::Key_Return);
        // Waits for the title, because the confirmation just closed is an AppDialogShell as well
        // and may still be on top for a moment.
        QTRY_VERIFY(confirmation() && confirmation()->header()->titleText()->text()
                    == QStringLiteral("Não foi possível juntar as comandas"));
        // A single write: card 12 already has a sale, so none is opened for it first, as is done
        // for the free table in tableMapJoin().
        QCOMPARE(sent(), QStringList{QStringLiteral("POST /vendas/venda/juncaoPedido")});
        QCOMPARE(m_opened, QList<int>());
    }

    // Saves pictures of the dialog and of its confirmation in the light and the dark look.
    void grabs()
    {
        for (const bool dark : {false, true}) {
            QVERIFY(test::installRealLook(dark));
            // The mix shows the different tiles side by side: with and without a customer, without
            // consumption, free and closing.
            JoinDialog *join = open(QStringLiteral("Mesa"),
                                    {busy(1, 42.9, QStringLiteral("Ana Souza")), busy(2, 18), busy(3, 0), freePlace(4),
                                     busy(5, 120.35, QStringLiteral("Carlos Pereira")), freePlace(6),
                                     withStatus(7, TableStatus::closing), busy(8, 9.9)});
            QVERIFY(join);
            // The window installs the light look; the theme goes on after it.
            QVERIFY(test::installRealLook(dark));
            // Two origins and a free destination, so that the pictures show selected and blocked
            // tiles and a full summary.
            tap(origin(join, 1));
            tap(origin(join, 5));
            tap(destination(join, 4));
            QTest::qWait(300);
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("join_dialog_") + theme + QStringLiteral(".png")));
            enter(join);
            QTRY_VERIFY(confirmation() && confirmation()->findChild<JoinSummary *>());
            QTest::qWait(300);
            QVERIFY(test::saveGrab(m_window.window.get(),
                                   QStringLiteral("join_confirmation_") + theme + QStringLiteral(".png")));
            // Closes the window with the confirmation still open; the next round opens a window of
            // its own.
            m_window = {};
        }
        // The look is application-wide and installed just once for the class, so the light one is
        // put back.
        QVERIFY(test::installRealLook(false));
    }
};

QTEST_MAIN(TestJoinDialog)
#include "tst_join_dialog.moc"
