// The order cards page: the grid of open cards with its chips, search and reload on the
// refresh tick, the dialog "Nova comanda" and its confirm check, and creating a card
// against the fake back office (POST for a typed number, PUT for a generated one, the
// refusal of a taken number, the failure dialog).

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/text_controller.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/scoped_seam.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <cstdio>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// The failure table has a column of type Json, and QTest can only carry a column type that is
// registered with Qt's meta-type system.
Q_DECLARE_METATYPE(Json)

namespace {

// Builds one sale in the JSON shape the fake back office keeps in its "vendas" list. The amount
// follows the id, so id 3 costs 30.0, and the two state arguments default to 1, which the tests
// use for a plain open card.
Json cardSale(qint64 id, int number, int situacao = 1, int bloqueio = 1)
{
    // The number goes out as text padded to three digits, so 7 is sent as "007", while the page's
    // tiles are looked up as "card-7". Seven characters fit; snprintf cuts anything longer.
    char text[8];
    std::snprintf(text, sizeof text, "%03d", number);
    return Json{{"id", id},          {"empresaId", 1},          {"tipoPedido", 4},      {"numeroMesa", text},
                {"situacao", situacao}, {"situacaoBloqueio", bloqueio}, {"valorLiquido", 10.0 * double(id)}};
}

} // namespace

// Drives a real page in a real window against a fake back office that lives for one test. init()
// signs in, seeds three cards and swaps the sale opener for a recorder; a test then calls
// setMode() if needed, openPage(), openDialog() and confirm(), in that order. Results are read
// from three places: m_opened for the cards the page opened, writes() and lastCreate() for what
// reached the back office, and notices() or topDialog() for what the operator sees.
class TestCardPage : public QObject
{
    Q_OBJECT
    std::optional<test::ScopedSeam<TableCardWidget::SaleOpener>> m_openerSeam;

    // Owns the fake back office, so office() may only be called between init() and cleanup().
    std::unique_ptr<test::SignInStation> m_station;
    std::unique_ptr<UpdateStream> m_stream;
    test::NavigatorWindow m_window;
    // The page belongs to the window. QPointer turns null when the page is destroyed, which lets
    // openPage() wait on it again for a second page in the same test.
    QPointer<CardPage> m_page;
    // Card numbers in the order the page asked to open them, filled by the lambda in init() in
    // place of really opening a sale.
    QList<int> m_opened;

    fakes::FakeBackOffice &office() { return *m_station->office; }
    // Given to the update stream as its source of the delay. The large figure leaves the refresh
    // in gridSearchAndRefresh to the test's own notify() call.
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    // Registers a single route whose factory builds the page, shows the window and pushes that
    // route. It returns once the factory has run, which does not mean the cards are loaded, so
    // tests that need tiles wait for them separately.
    void openPage()
    {
        RouteTable pages;
        pages.insert(QStringLiteral("/cards/"), [this] {
            CardPage::Options options;
            // A plain pointer to the stream this test owns, which is why cleanup() drops the
            // window before the stream.
            options.stream = m_stream.get();
            // Short focus timings, so the tests that wait for a field to take the focus finish
            // quickly.
            options.focusPeriod = 20ms;
            options.numberFocusDelay = 10ms;
            auto *page = new CardPage(options);
            m_page = page;
            return page;
        });
        m_window = test::openNavigatorWindow(std::move(pages), QSize(1280, 820));
        // Key events go to the focused widget, and a widget only gets keyboard focus in an active
        // window, so activation is awaited before the page is pushed.
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
        [[maybe_unused]] auto pushed = m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/cards/")));
        QTRY_VERIFY(m_page);
    }

    // Stores whether cards have fixed numbers and how many there are. Both writes are awaited, so
    // a page opened afterwards finds the new values; call it before openPage().
    void setMode(bool fixed, int total)
    {
        test::waitFor(Memory1::write(Keys::isFixedCardAmount, Json(fixed)));
        test::waitFor(Memory1::write(Keys::totalCards, Json(total)));
    }

    // Null when no dialog is open, which takenNumberOpensTheOpenCard relies on to prove that the
    // dialog has closed.
    AppDialogShell *topDialog() const
    {
        return test::topDialog(m_window.navigator);
    }

    // Looked up afresh on each call, so it never returns a form that has been closed. It is null
    // both without a dialog and when the top dialog is another one, and failureDialog uses that to
    // tell the error dialog from the form.
    NewCardForm *form() const { return topDialog() ? topDialog()->findChild<NewCardForm *>() : nullptr; }

    QStringList notices() const
    {
        QStringList out;
        for (TavroToast *toast : m_window.navigator->overlayLayer()->findChildren<TavroToast *>())
            out << toast->title();
        return out;
    }

    // Each request other than a GET, in the recorded order, as method and path, such as "PUT
    // /vendas/venda/77". Loading the list therefore never shows up here.
    QStringList writes() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.method != "GET")
                out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        }
        return out;
    }

    // The prefix matches both ways of creating, "/vendas/venda" and "/vendas/venda/77". Later
    // matches overwrite earlier ones, so the last wins, and the result is empty when nothing was
    // created.
    std::optional<FakeRequest> lastCreate() const
    {
        std::optional<FakeRequest> found;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.path.startsWith(QLatin1String("/vendas/venda")) && request.method != "GET")
                found = request;
        }
        return found;
    }

    // An empty text is passed on as no number at all, not as an empty number. The task is launched
    // without waiting for its end, since the dialog still has to be filled in; the helper returns
    // when the number field has the focus, because confirm() types into whatever is focused.
    void openDialog(const QString &typed)
    {
        launchTask(m_page->onCreateCard(typed.isEmpty() ? std::nullopt : std::optional<QString>(typed)),
                   QStringLiteral("test"));
        QTRY_VERIFY(form());
        QTRY_VERIFY(form()->numberField()->editor()->hasFocus());
    }

    // Presses Return where the operator's cursor is, or on the window when nothing has the focus.
    // Move the focus first if another field was typed into last.
    void confirm()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.window.get(),
                        Qt::Key_Return);
    }

    // Joins the chips in page order and marks the selected one with a star, so one string checks
    // labels, order and selection together, as in "Todas*,Abertas,Em fechamento".
    QString chipLabels() const
    {
        QStringList out;
        for (AppFilterChip *chip : m_page->chips())
            out << chip->pressLabel() + (chip->isSelected() ? QStringLiteral("*") : QString());
        return out.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        // Cards 3, 7 and 14. Only 14 has the blocking state 2, which puts it under "Em fechamento"
        // and gives its lock button the "Reabrir" tip.
        office().state()["vendas"] = Json::array({cardSale(1, 3), cardSale(2, 7), cardSale(3, 14, 1, 2)});
        // By default there is no next number to hand out; the tests about generated numbers set
        // this key themselves.
        office().state().erase("proximaComanda");
        m_stream = std::make_unique<UpdateStream>(&TestCardPage::longDelay, 1s);
        m_opened.clear();
        m_openerSeam.emplace(&TableCardWidget::setSaleOpener, 
            [this](QWidget *, const TableModel &card, std::optional<TableCardAction>) { m_opened << card.number(); });
        // Default for each test: numbers may be left blank. dialogConfirm overrides it before
        // opening its page.
        setMode(false, 100);
        // What the sign-in stores for a new card's company and seller.
        test::waitFor(Memory1::write(Keys::companyId, Json(1)));
        test::waitFor(Memory1::write(Keys::employeeId, Json(7)));
        // Comes last, so that requests made while signing in are not counted by writes() or
        // lastCreate().
        office().clearRequests();
    }

    // The order matters: the window goes first because its page holds a plain pointer to the
    // stream, and the station goes last because the page talks to its back office.
    void cleanup()
    {
        m_window = {};
        m_openerSeam.reset();
        m_stream.reset();
        m_station.reset();
    }

    // The check behind Enter and "Criar comanda"; a number below 1 is never a card.
    void confirmCheck_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("notice");
        const QString missing = QStringLiteral("Informe o número da comanda");
        const QString above = QStringLiteral("O número máximo de comanda é 50");
        QTest::newRow("fixed, empty") << QString() << true << missing;
        QTest::newRow("fixed, 51") << QStringLiteral("51") << true << above;
        QTest::newRow("fixed, 50") << QStringLiteral("50") << true << QString();
        // Leading zeros do not count: 050 is read as 50, which is exactly the maximum and so
        // accepted.
        QTest::newRow("fixed, 050") << QStringLiteral("050") << true << QString();
        QTest::newRow("fixed, 0") << QStringLiteral("0") << true << missing;
        QTest::newRow("fixed, 000") << QStringLiteral("000") << true << missing;
        // Twenty nines exceed even an unsigned 64-bit integer, yet the operator must be told the
        // number is above the maximum, not that it is missing.
        QTest::newRow("fixed, too long for a number") << QStringLiteral("99999999999999999999") << true << above;
        // Blank is accepted here because it asks for a generated number; with fixed cards the same
        // input is refused.
        QTest::newRow("variable, empty") << QString() << false << QString();
        // The maximum of 50 binds only fixed cards, so the same 51 that is refused above passes
        // here.
        QTest::newRow("variable, 51") << QStringLiteral("51") << false << QString();
        QTest::newRow("variable, 0") << QStringLiteral("0") << false << missing;
        QTest::newRow("variable, 000") << QStringLiteral("000") << false << missing;
    }
    void confirmCheck()
    {
        QFETCH(QString, number);
        QFETCH(bool, fixed);
        QFETCH(QString, notice);
        // No refusal becomes an empty string, so an empty notice in the table means the number is
        // accepted.
        QCOMPARE(newCardRefusal(number, fixed, 50).value_or(QString()), notice);
    }

    // The dialog as the operator meets it: a refused number keeps it open with the notice
    // and sends nothing; an accepted one closes it and creates the card.
    void dialogConfirm_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("write");
        QTest::newRow("fixed, 0") << true << QStringLiteral("0") << QStringLiteral("Informe o número da comanda") << QString();
        QTest::newRow("variable, 000") << false << QStringLiteral("000") << QStringLiteral("Informe o número da comanda")
                                       << QString();
        QTest::newRow("fixed, 51") << true << QStringLiteral("51") << QStringLiteral("O número máximo de comanda é 50")
                                   << QString();
        QTest::newRow("fixed, 50") << true << QStringLiteral("50") << QString() << QStringLiteral("POST /vendas/venda");
    }
    void dialogConfirm()
    {
        QFETCH(bool, fixed);
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        QFETCH(QString, write);
        // Must precede openPage(), so that the page and its dialog work with this row's mode and
        // the maximum of 50.
        setMode(fixed, 50);
        openPage();
        openDialog(typed);
        QCOMPARE(topDialog()->header()->titleText()->text(), QStringLiteral("Nova comanda"));
        QCOMPARE(topDialog()->header()->subtitleText()->text(),
                 fixed ? QStringLiteral("Informe o número (máximo 50)")
                       : QStringLiteral("Deixe o número em branco para gerar automaticamente"));
        QCOMPARE(form()->numberField()->text(), typed);
        confirm();
        if (!notice.isEmpty()) {
            // Waiting for the notice first proves that Return has been handled; only then does an
            // empty list of writes mean that nothing was sent.
            QTRY_COMPARE(notices(), QStringList{notice});
            QVERIFY(form());
            QCOMPARE(writes(), QStringList());
            return;
        }
        QTRY_COMPARE(writes(), QStringList{write});
        QTRY_COMPARE(m_opened, QList<int>{typed.toInt()});
    }

    // Typed number by POST, an empty number by PUT to the number the back office gives;
    // the name trimmed and upper-cased, CONSUMIDOR FINAL without one.
    void createsCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("sentPhone");
        QTest::addColumn<int>("opened");
        // The spaces around "ana" go and the rest becomes ANA; ten phone digits are grouped as
        // (11) 3333-4444.
        QTest::newRow("typed 12, ana") << QStringLiteral("12") << QStringLiteral("  ana ") << QStringLiteral("1133334444")
                                       << QStringLiteral("POST /vendas/venda") << QStringLiteral("ANA")
                                       << QStringLiteral("(11) 3333-4444") << 12;
        // Eleven digits take the longer grouping, (11) 9.8765-4321. The 77 in the path and in the
        // opened card comes from the back office state set in the test.
        QTest::newRow("generated, no name") << QString() << QString() << QStringLiteral("11987654321")
                                            << QStringLiteral("PUT /vendas/venda/77")
                                            << QStringLiteral("CONSUMIDOR FINAL") << QStringLiteral("(11) 9.8765-4321")
                                            << 77;
    }
    void createsCard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, write);
        QFETCH(QString, sentName);
        QFETCH(QString, sentPhone);
        QFETCH(int, opened);
        // Set for both rows, but the row with 12 must still open 12, which shows that a typed
        // number wins over the generated one.
        office().state()["proximaComanda"] = "77";
        openPage();
        // Gives the page a search text to clear, so the last check of this test means something in
        // the row with 12.
        m_page->searchText()->setText(typed);
        openDialog(typed);
        QTest::keyClicks(form()->nameField()->editor(), name);
        QTest::keyClicks(form()->phoneField()->editor(), phone);
        // The field formats the digits while they are typed, and that formatted text is also what
        // the request carries.
        QCOMPARE(form()->phoneField()->text(), sentPhone);
        // The phone field was typed into last, and confirm() presses Return on the focused widget,
        // so the focus goes back to the number.
        form()->numberField()->editor()->setFocus();
        confirm();
        // The card opens after its creation, so once this holds the request is recorded and
        // lastCreate() can be dereferenced.
        QTRY_COMPARE(m_opened, QList<int>{opened});
        QVERIFY(writes().contains(write));
        const Json body = lastCreate()->json();
        QCOMPARE(QString::fromStdString(body["clienteNome"].get<std::string>()), sentName);
        QCOMPARE(QString::fromStdString(body["entregaTelefoneCliente"].get<std::string>()), sentPhone);
        QCOMPARE(m_page->searchText()->text(), QString());
    }

    // A number the back office already has open opens that card instead of an error.
    void takenNumberOpensTheOpenCard()
    {
        openPage();
        openDialog(QString());
        // Typed after the lookup, so only the creation meets the open card 7.
        form()->numberField()->controller()->setText(QStringLiteral("7"));
        confirm();
        QTRY_COMPARE(m_opened, QList<int>{7});
        // Exactly one attempt to create was made; card 7 then opened without a second write.
        QCOMPARE(writes(), QStringList{QStringLiteral("POST /vendas/venda")});
        QVERIFY(!topDialog());
    }

    void failureDialog_data()
    {
        // An empty route means that no reply is scripted, and the row's reply and status are then
        // unused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("route");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message") << QStringLiteral("12") << QStringLiteral("/vendas/venda")
                                        << Json{{"message", "Cliente bloqueado"}} << 400
                                        << QStringLiteral("Cliente bloqueado");
        // A message of only spaces counts as no message, and the dialog shows "--" in its place.
        QTest::newRow("blank server message") << QStringLiteral("12") << QStringLiteral("/vendas/venda")
                                              << Json{{"message", " "}} << 400 << QStringLiteral("--");
        // No script: the back office answers without a number.
        QTest::newRow("no generated number") << QString() << QString() << Json() << 200
                                             << QStringLiteral("Não foi possível gerar o número da comanda.");
    }
    void failureDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, route);
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (route.isEmpty())
            office().state()["proximaComanda"] = nullptr;
        else
            office().script("POST", route, FakeScript{.reply = FakeReply::json(status, reply)});
        openPage();
        openDialog(typed);
        confirm();
        // Both conditions are needed: the form is itself a dialog, so a top dialog alone would be
        // true before the failure arrives.
        QTRY_VERIFY(topDialog() && !form());
        QCOMPARE(topDialog()->header()->titleText()->text(), QStringLiteral("Não foi possível criar a comanda"));
        auto *text = topDialog()->findChild<ThemedText *>(QStringLiteral("errorDialogMessage"));
        QVERIFY(text);
        QCOMPARE(text->text(), message);
        QCOMPARE(m_opened, QList<int>());
    }

    // The grid shows the open cards keyed by number, the chips count them, the search
    // opens a card it finds, and a refresh tick reloads the list.
    void gridSearchAndRefresh()
    {
        openPage();
        // Waits for the first load; the other two cards come from the same list, so they are
        // checked without waiting.
        QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-3")));
        QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-7")));
        QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-14")));
        QCOMPARE(chipLabels(), QStringLiteral("Todas*,Abertas,Em fechamento"));
        // The tiles are the shared place tiles, named and locked as cards.
        auto *seven = m_page->findChild<TableCardWidget *>(QStringLiteral("card-7"));
        QVERIFY(seven);
        QCOMPARE(seven->options().label, QStringLiteral("Comanda"));
        QVERIFY(seven->lockButton());
        QCOMPARE(m_page->findChild<TableCardWidget *>(QStringLiteral("card-14"))->lockButton()->toolTip(),
                 QStringLiteral("Reabrir"));
        QTRY_VERIFY(seven->isVisible());
        QTest::mouseClick(seven, Qt::LeftButton, {}, QPoint(40, 90));
        QTRY_COMPARE(m_opened, QList<int>{7});
        // Without this, the later wait for card 7 would pass at once on the click's entry and
        // prove nothing about the search.
        m_opened.clear();

        QTest::mouseClick(m_page->chips().at(2), Qt::LeftButton);
        QTRY_VERIFY(!m_page->findChild<QWidget *>(QStringLiteral("card-3")));
        QVERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-14")));
        QCOMPARE(chipLabels(), QStringLiteral("Todas,Abertas,Em fechamento*"));
        // Back to all cards, since card 21, added next with the default states, has to be visible
        // in the grid.
        QTest::mouseClick(m_page->chips().at(0), Qt::LeftButton);
        QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-3")));

        // Changes only the back office; the page learns of card 21 through the reload that
        // notify() sets off.
        office().state()["vendas"].push_back(cardSale(4, 21));
        m_stream->notify();
        QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-21")));

        // The test never clicks the field: the page has to bring the focus back to its search
        // after the chips were pressed.
        QTRY_VERIFY(m_page->searchField()->editor()->hasFocus());
        QTest::keyClicks(m_page->searchField()->editor(), QStringLiteral("7"));
        QTest::keyClick(m_page->searchField()->editor(), Qt::Key_Return);
        QTRY_COMPARE(m_opened, QList<int>{7});
        QCOMPARE(m_page->searchText()->text(), QString());
        QVERIFY(!topDialog());
    }

    void emptyListOffersToCreate()
    {
        // Replaces the seeded cards before the page opens, so its first load is already empty.
        office().state()["vendas"] = Json::array();
        openPage();
        QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("cardEmpty")));
        QCOMPARE(chipLabels(), QStringLiteral("Todas*,Abertas,Em fechamento"));
        // The key is read from the current key bindings, so the test follows the configured
        // shortcut for a new card.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.window.get(),
                        Qt::Key(globalNotifier().getKeyboardKey(Keyboard::createNew)));
        QTRY_VERIFY(form());
        QCOMPARE(form()->numberField()->text(), QString());
    }

    // Pictures of the page and the dialog in both themes, in the build folder.
    void pictures()
    {
        for (const bool dark : {false, true}) {
            QVERIFY(test::installRealLook(dark));
            openPage();
            if (dark)
                QVERIFY(test::installRealLook(true));
            QTRY_VERIFY(m_page->findChild<QWidget *>(QStringLiteral("card-14")));
            // A short pause to let the window finish drawing before it is grabbed.
            QTest::qWait(300);
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("card_page_") + theme + QStringLiteral(".png")));
            openDialog(QStringLiteral("15"));
            QTest::qWait(300);
            QVERIFY(test::saveGrab(m_window.window.get(),
                                   QStringLiteral("new_card_dialog_") + theme + QStringLiteral(".png")));
            // Closes the page with its dialog still open, so the dark round starts from a new
            // window.
            m_window = {};
        }
        // The look is shared by the whole test program, so the light one is put back.
        QVERIFY(test::installRealLook(false));
    }
};

QTEST_MAIN(TestCardPage)
#include "tst_card_page.moc"
