// Parked counter sales against the fake back office: parking the counter sale in
// progress (its conditions, the question and the permission), the picker of the
// operator's counter sales (period, search, billed ones, its empty and loading views) and
// resuming one on the counter screen, with authorisations through the supervisor prompt.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/values/formatters.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/components/open_invoices_selection.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/shared/date_filter/app_date_picker.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "support/navigator_window.h"
#include "support/prompt_answers.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

Q_DECLARE_METATYPE(Json)

namespace {

// init stores this id as the employee id and the counterSale helper stamps it on the sales.
// baseQuery spells the same value out as VendedorId=10, so the two must change together.
constexpr qint64 kSeller = 10;
// init stores this sale as the counter in progress. The digits also appear literally in expected
// texts such as "Estacionar balcão 812" and "parked-812:Ocupado".
constexpr qint64 kCounterSale = 812;

// The seeded sales and the expected list query both take their day from here, so they agree on the
// period without a fixed date in the code.
QString today()
{
    return DateFormater::toDate(QDateTime::currentDateTime());
}

// A counter sale of the operator, issued today unless told otherwise.
Json counterSale(qint64 id, int situacao, Json extra = Json::object())
{
    // The defaults describe an open, uncancelled counter sale of kSeller. The amount follows from
    // the id, so 812 is worth 81.2 and the sales differ in value.
    Json sale{{"id", id},
              {"empresaId", 1},
              {"vendedorId", kSeller},
              {"tipoPedido", 2},
              {"numeroMesa", "000"},
              {"situacao", situacao},
              {"situacaoBloqueio", 1},
              {"cancelado", false},
              {"valorLiquido", double(id) / 10},
              {"dataEmissao", QString(today() + QStringLiteral("T10:00:00")).toStdString()},
              {"horaEmissao", "10:00"}};
    // Entries in extra replace a default of the same name or add a new key. With {"vendedorId",
    // 11} the sale keeps its date and situation but belongs to another seller.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        sale[it.key()] = it.value();
    return sale;
}

// The item that tests put in the local product list to stand for something chosen but not yet
// sent.
Produto product()
{
    return ProductPricing::fromJson(Json{{"id", 101}, {"descricao", "Produto 101"}, {"unidadeId", 1}, {"valorVenda", 10.0}});
}

// Builds the busy table that the parking flow finds in the notifier. Type 2 gets number 0, as a
// counter has no table number; the other types get number 7.
TableModel counterWith(std::optional<qint64> situacao, int type = 2, qint64 id = kCounterSale)
{
    Orcamento sale{.id = id, .situacao = situacao, .tipoPedido = type};
    return TableModel(sale, TableStatus::busy, type == 2 ? 0 : 7, type);
}

using test::Finished;
using test::track;

} // namespace

// Drives the parking and resuming flows through real widgets and key presses, with the back office
// and the supervisor faked. A flow runs as a coroutine beside the test: the test starts it,
// answers its dialogs, waits for finished->done and then checks the stored counter id, the
// notifiers and the recorded requests. init rebuilds the station and window before a test, and
// cleanup clears the global notifiers that would otherwise carry state into the next one.
class TestParking : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // The counter page receives this as a raw pointer through its options, so the stream has to
    // outlive the window that shows the page.
    std::unique_ptr<UpdateStream> m_stream;
    // Holds the window and the navigator on which pages and dialogs are pushed; the helpers below
    // look dialogs up through that navigator.
    test::NavigatorWindow m_window;
    // Resetting the answer inside makes the supervisor refuse. The asked list shows which
    // permissions were requested, and in which order.
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown
    // Set by the route builder in openCounterScreen. A QPointer turns null when the page is
    // deleted, so the wait there can't follow a dangling pointer.
    QPointer<InvoicePage> m_page;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Static because init hands it to UpdateStream as a plain function pointer, with no fixture
    // object attached.
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    AppDialogShell *shell() const
    {
        // Looked up afresh on each call and null when no dialog is open, so the QTRY macros can
        // poll it while dialogs come and go.
        return test::topDialog(m_window.navigator);
    }
    // Gives an empty string rather than crashing without a dialog, which lets QTRY_COMPARE keep
    // asking until the expected title appears.
    QString dialogTitle() const { return shell() ? shell()->options().title : QString(); }
    QString dialogMessage() const
    {
        // The message label is found by its object name. Without a dialog, or in one that has no
        // such label, the result is an empty string.
        auto *text = shell() ? shell()->findChild<ThemedText *>(QStringLiteral("confirmationMessage")) : nullptr;
        return text ? text->text() : QString();
    }
    OpenInvoicesSelection *picker() const
    {
        // Null both when no dialog is open and when the top one is something else, such as the
        // discard question. A pointer kept from before a tap may therefore no longer be what is on
        // top.
        return shell() ? shell()->findChild<OpenInvoicesSelection *>() : nullptr;
    }
    QStringList notices() const
    {
        // Compares titles without their messages, so the expected lists in park_data hold one
        // plain string per notice.
        return test::noticeTexts(m_window.navigator, test::NoticeForm::titleAlone);
    }
    // The queries of the picker's list requests, in order.
    QStringList listQueries() const
    {
        QStringList out;
        // init clears the recorded requests last, so the first entry here is the picker's opening
        // request and a filter change adds to the end.
        for (const FakeRequest &request : m_station->office->requestsTo("GET", QStringLiteral("/v2/vendas/venda")))
            out << QString::fromLatin1(request.rawQuery);
        return out;
    }
    QString baseQuery() const
    {
        // One arg call fills both %1 places, so the period starts and ends today. A search by
        // number appends "&Id=..." to this text; the parameter order matters because the raw query
        // is compared.
        return QStringLiteral("Top=100&TipoPedido=2&EmpresaId=1&VendedorId=10&DataInicial=%1&DataFinal=%1").arg(today());
    }
    // "id:status label" of the tiles shown, in order.
    QStringList tiles() const
    {
        QStringList out;
        ResponsiveGrid *grid = picker() ? picker()->grid() : nullptr;
        // Outside the data state the result is an empty list, so QTRY_COMPARE goes on waiting
        // through a reload instead of reading old tiles.
        if (!grid || picker()->list()->state() != AppAsyncBuilderBase::State::data)
            return out;
        // The loop ends at the first index without a card. The limit of 10 is above the five sales
        // that the seeded data can show at most.
        for (int index = 0; index < 10; ++index) {
            auto *tile = qobject_cast<TableCardWidget *>(grid->tile(index));
            if (!tile)
                break;
            // The object name carries the sale id, so an entry such as "parked-304:Faturado"
            // checks order, identity and status together.
            out << tile->objectName() + QLatin1Char(':') + tile->statusLabel();
        }
        return out;
    }
    QVariant storedCounter() const
    {
        const Json stored = test::waitFor(Memory1::read(Keys::currentFastCashId));
        // A missing or non-integer value becomes an invalid QVariant. Tests use isValid() to tell
        // "no counter in progress" from a stored id.
        return stored.is_number_integer() ? QVariant(stored.get<qint64>()) : QVariant();
    }

    // Opens the picker as the counter screen does and waits for its first list.
    std::shared_ptr<Finished> openPicker(QWidget *context = nullptr,
                                         std::optional<TableModel> counter = TableModel(std::nullopt, TableStatus::open, 0, 2, 0.0))
    {
        // Shared between the tracked flow and the caller, because the flow is still running when
        // this helper returns.
        auto finished = std::make_shared<Finished>();
        QWidget *screen = context ? context : m_window.window.get();
        // The flow isn't awaited: it stays suspended while the picker is open, and the test has to
        // click in the meantime. Its end shows in finished->done.
        [[maybe_unused]] auto runner = track(InvoiceController::onOpenInvoices(screen, std::move(counter)), finished);
        // The QTRY macros contain a bare return, which doesn't compile in a function that returns
        // a value, hence the void lambda. A failed check leaves just the lambda; it is recorded
        // and finished is still returned.
        [&] {
            QTRY_VERIFY(picker());
            // Accepts data, empty or failed, so a caller that needs tiles must check them itself.
            QTRY_VERIFY(picker()->list()->state() != AppAsyncBuilderBase::State::loading);
        }();
        return finished;
    }

    // Clicks the centre of the widget's own rectangle, so the position holds whatever size the
    // layout gives it.
    void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    void confirmDialog()
    {
        // Takes the primary button of whichever dialog is on top, so the caller first waits for
        // the expected title; otherwise the click could land in the dialog before it.
        auto *confirm = shell()->findChild<AppDialogPrimaryButton *>();
        // A failure here returns from this helper but not from the test that called it.
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
    }

    // The counter body as the home shell embeds it, on the counter sale in progress.
    InvoicePage *openCounterScreen()
    {
        InvoicePage::Options options;
        options.stream = m_stream.get();
        // The navigator calls this builder when it needs the page, so the page is handed out
        // through m_page instead of a return value. The options are copied into the lambda because
        // this function may have ended by then.
        auto route = Route::page(QStringLiteral("counter"), [this, options] {
            // The table passed in has no sale. When the page shows sale 812 after loading, it got
            // it from the counter id in Memory1.
            auto *page = new InvoicePage(TableModel(std::nullopt, TableStatus::open, 0, 2, 0.0), false, std::nullopt,
                                         options);
            m_page = page;
            return page;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        // Waits for either outcome, so a failed load comes back at once instead of using up the
        // ten seconds. Callers check for null and for isLoaded().
        if (!QTest::qWaitFor([this] { return m_page && (m_page->isLoaded() || m_page->hasFailed()); }, 10000))
            return nullptr;
        return m_page;
    }

    static QStringList headerButtons(InvoicePage *page)
    {
        QStringList labels;
        for (AppTintedButton *button : page->header()->findChildren<AppTintedButton *>()) {
            // Buttons without a label are left out, so the list holds just the texts an operator
            // can read.
            if (!button->label().isEmpty())
                labels << button->label();
        }
        return labels;
    }

    // Takes the parking right away from the operator, so the flow has to turn to the supervisor.
    // It edits the fake's state and must run before the flow asks for the permission.
    void removeOwnParkingRight()
    {
        Json &rights = office().state()["backoffice"]["permissoes"]["3"];
        for (auto it = rights.begin(); it != rights.end(); ++it) {
            if ((*it)["objeto"] == "ESTACIONARVENDAPDV") {
                rights.erase(it);
                // erase invalidates the loop's iterator, so the loop must end here rather than
                // advance it.
                break;
            }
        }
    }

private Q_SLOTS:
    // Runs once before the first test. init doesn't repeat these two steps, so a test must not
    // undo them.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        AccessRepository::installServerAuthorizer();
    }

    void init()
    {
        // The theme is a singleton and pickerGrabs finishes in dark mode, so it is set back before
        // a test.
        TavroTheme::instance().setDarkMode(false);
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        // The picker lists the sales of this employee, which is why sale 305 of seller 11 never
        // shows up in the expected tiles.
        test::waitFor(Memory1::write(Keys::employeeId, Json(kSeller)));
        // Makes 812 the counter in progress. Tests that need an empty counter remove this key
        // before they open the screen.
        test::waitFor(Memory1::write(Keys::currentFastCashId, Json(kCounterSale)));
        // Of these seven sales the picker shows 812, 302 and 301 at first, and 304 and 303 too
        // once billed ones are wanted. 305 belongs to another seller and 306 to another day, so
        // both stay out. Tests pick tiles by position, so a sale added here shifts their indexes.
        office().state()["vendas"] = Json::array({
            counterSale(301, 1),
            counterSale(302, 1),
            counterSale(303, 2),
            counterSale(304, 6),
            counterSale(305, 1, {{"vendedorId", 11}}),
            counterSale(306, 1, {{"dataEmissao", "2020-01-02T10:00:00"}}),
            counterSale(kCounterSale, 1),
        });
        QMap<Keyboard, QString> keys;
        for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
            keys.insert(action, name);
        // The screens take their shortcuts from the global notifier; loading the defaults makes F8
        // park and F9 open the picker.
        globalNotifier().setKeyboardKeys(keys);
        // The supervisor grants by default. A test that wants a refusal resets the answer after
        // init and before the flow asks.
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("balcão")});
        // Built before the window because openCounterScreen passes its address to the page.
        m_stream = std::make_unique<UpdateStream>(&TestParking::longDelay, 1s);
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); }}},
                                             QSize(1440, 900));
        QVERIFY(test::activateWindow(m_window));
        // Drops what signing in and opening the window have sent, so a test counts its own
        // requests from zero.
        office().clearRequests();
    }

    void cleanup()
    {
        m_prompt.reset();
        // The window goes before the stream and the station: the page holds a raw pointer to the
        // stream, and widgets may still use the station while they close.
        m_window = {};
        // These notifiers are global and survive the fixture. Left alone, a pending item or a
        // cached note would turn up in the next test.
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        invoiceProductNotifier().clearState();
        m_stream.reset();
        m_station.reset();
    }

    // ---- parking ----

    void park_data()
    {
        // The columns must match the QFETCH calls in park() in name and type. Together they
        // describe the situation, the operator's answer and what should be seen afterwards.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("ownRight");
        QTest::addColumn<bool>("supervisorGrants");
        QTest::addColumn<int>("answer");          // -1: no question expected; 0: declined; 1: confirmed
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("parked");

        const QStringList none;
        const QStringList supervisor{QStringLiteral("Estacionar balcão 812")};
        // The operator lacks the right here and the supervisor would grant it, yet nothing is
        // asked. That fixes the order: pending items are checked before the permission.
        QTest::newRow("pending items: told, no permission asked")
            << 2 << 1 << true << false << true << -1 << QStringList{QStringLiteral("Envie os itens antes de estacionar")}
            << none << false;
        // Situations 2 and 6 both count as billed. The notice replaces the question, and the sale
        // stays the counter in progress.
        QTest::newRow("billed (2)") << 2 << 2 << false << true << true << -1
                                    << QStringList{QStringLiteral("Venda já faturada")} << none << false;
        QTest::newRow("billed (6) as well") << 2 << 6 << false << true << true << -1
                                            << QStringList{QStringLiteral("Venda já faturada")} << none << false;
        // Types 5, 4 and 6 have an open sale and the right to park, so the type alone stops the
        // flow, with neither a notice nor a question.
        QTest::newRow("a table does nothing") << 5 << 1 << false << true << true << -1 << none << none << false;
        QTest::newRow("a card does nothing") << 4 << 1 << false << true << true << -1 << none << none << false;
        QTest::newRow("a ticket does nothing") << 6 << 1 << false << true << true << -1 << none << none << false;
        QTest::newRow("own right, confirmed") << 2 << 1 << false << true << true << 1 << none << none << true;
        QTest::newRow("own right, declined") << 2 << 1 << false << true << true << 0 << none << none << false;
        // The permission is asked but the parking question isn't, so the question comes after the
        // permission. The refusal adds no notice of its own.
        QTest::newRow("supervisor refuses") << 2 << 1 << false << false << false << -1 << none << supervisor << false;
        QTest::newRow("supervisor grants, confirmed") << 2 << 1 << false << false << true << 1 << none << supervisor
                                                      << true;
    }

    void park()
    {
        QFETCH(int, type);
        QFETCH(int, situacao);
        QFETCH(bool, pending);
        QFETCH(bool, ownRight);
        QFETCH(bool, supervisorGrants);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, asked);
        QFETCH(bool, parked);

        if (!ownRight)
            removeOwnParkingRight();
        if (!supervisorGrants)
            m_prompt->answer.reset();
        // An entry in the local product list is what makes the counter count as having unsent
        // items.
        if (pending)
            localProducts().addProduct(product(), 1);
        const TableModel table = counterWith(situacao, type);
        // onOpenWaitInvoice takes no arguments, so the table must be in the notifier before the
        // flow starts.
        generalInvoiceNotifier().updateTable(table);
        // A note is cached so the checks below can tell a cleared counter from an untouched one.
        generalInvoiceNotifier().updateCachedObs(QStringLiteral("sem gelo"));

        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onOpenWaitInvoice(), finished);
        // With -1 no dialog is answered. If a question did appear, the flow would stay suspended
        // and the wait for finished->done would fail.
        if (answer >= 0) {
            QTRY_COMPARE(dialogTitle(), QStringLiteral("Estacionar balcão?"));
            QCOMPARE(dialogMessage(), QStringLiteral("O balcão poderá ser recuperado no botão \"Estacionados\"."));
            if (answer == 1)
                confirmDialog();
            else
                QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY(finished->done);
        QVERIFY(!shell());
        QTRY_COMPARE(notices(), shown);
        QCOMPARE(m_prompt->asked, asked);
        // The pending-items row must end before anything is sent, not even a permission check.
        if (pending)
            QVERIFY(office().requests().isEmpty());

        const std::optional<TableModel> &current = generalInvoiceNotifier().table();
        QVERIFY(current);
        // Parking forgets the stored id and swaps the table for an empty counter: open, number 0,
        // type 2, total 0.0. Type and total are set rather than left empty, and the cached note
        // goes with the sale.
        if (parked) {
            QVERIFY(!storedCounter().isValid());
            QVERIFY(!current->invoice());
            QCOMPARE(current->status(), TableStatus::open);
            QCOMPARE(current->number(), 0);
            QCOMPARE(current->invoiceType(), std::optional<int>(2));
            QCOMPARE(current->total(), std::optional<double>(0.0));
            QVERIFY(!generalInvoiceNotifier().cachedObs());
        } else {
            // The rows that don't park must leave the stored id, the sale in the notifier and the
            // cached note exactly as they were set up.
            QCOMPARE(storedCounter(), QVariant(kCounterSale));
            QCOMPARE(current->invoice()->id, std::optional<qint64>(kCounterSale));
            QCOMPARE(generalInvoiceNotifier().cachedObs(), std::optional<QString>(QStringLiteral("sem gelo")));
        }
        // Parking sends nothing to the back office.
        for (const FakeRequest &request : office().requests())
            QVERIFY2(request.method == "GET" || request.path.startsWith(QLatin1String("/sistema/permissao")),
                     qPrintable(request.path));
    }

    // On the counter screen F8 parks; the screen then shows an empty counter with
    // "Estacionados".
    void parkingFromTheCounterScreen()
    {
        InvoicePage *page = openCounterScreen();
        QVERIFY(page && page->isLoaded());
        // The page was opened without a sale, so finding 812 here shows that the stored counter
        // was restored.
        QCOMPARE(page->currentTable().invoice()->id, std::optional<qint64>(kCounterSale));
        QVERIFY(headerButtons(page).contains(QStringLiteral("Estacionar")));
        QTest::keyClick(m_window.window.get(), Qt::Key_F8);
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Estacionar balcão?"));
        confirmDialog();
        // The subtitle changes some time after the confirmation, so it is waited for. The checks
        // that follow rely on the screen having caught up.
        QTRY_COMPARE(page->header()->subtitle(), QStringLiteral("Nenhuma venda em andamento"));
        QVERIFY(headerButtons(page).contains(QStringLiteral("Estacionados")));
        QVERIFY(!headerButtons(page).contains(QStringLiteral("Estacionar")));
        QVERIFY(!storedCounter().isValid());
    }

    // ---- the picker ----

    void pickerListsTodaysOpenSalesNewestFirst()
    {
        auto finished = openPicker();
        QCOMPARE(dialogTitle(), QStringLiteral("Balcões estacionados"));
        QCOMPARE(shell()->options().subtitle,
                 std::optional<QString>(QStringLiteral("Selecione um balcão para continuar o atendimento")));
        // Opening the picker sends a single request. It names the type, company, seller and day
        // but no situation.
        QCOMPARE(listQueries(), QStringList{baseQuery()});
        // The order is by falling id. 812 is listed although it is the counter in progress.
        QCOMPARE(tiles(), (QStringList{"parked-812:Ocupado", "parked-302:Ocupado", "parked-301:Ocupado"}));
        QVERIFY(picker()->datePicker()->isToday());
        QVERIFY(!picker()->billedChip()->isSelected());
        // The field gets the focus a moment after the dialog opens; keys typed earlier would go
        // elsewhere.
        QTRY_VERIFY(picker()->searchField()->editor()->hasFocus());

        // Billed ones join, shown as billed for both situations.
        tap(picker()->billedChip());
        // 304 and 303 take their places by id among the open ones instead of being added at the
        // end. Situations 6 and 2 share the label "Faturado".
        QTRY_COMPARE(tiles(), (QStringList{"parked-812:Ocupado", "parked-304:Faturado", "parked-303:Faturado",
                                           "parked-302:Ocupado", "parked-301:Ocupado"}));
        QVERIFY(picker()->billedChip()->isSelected());
        QCOMPARE(listQueries().size(), 2);
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
        // Leaving with Escape ends the flow without a choice, and the counter in progress stays.
        QCOMPARE(storedCounter(), QVariant(kCounterSale));
    }

    void pickerSearchesByNumber()
    {
        auto finished = openPicker();
        QTRY_VERIFY(picker()->searchField()->editor()->hasFocus());
        // Three keys lead to one request with the full number. If a request went out per key, the
        // second query would end in "&Id=3" and not in "&Id=301".
        QTest::keyClicks(picker()->searchField()->editor(), QStringLiteral("301"));
        QTRY_COMPARE(listQueries().size(), 2);
        QCOMPARE(listQueries().last(), baseQuery() + QStringLiteral("&Id=301"));
        QTRY_COMPARE(tiles(), QStringList{"parked-301:Ocupado"});
        QCOMPARE(picker()->idFilter(), std::optional<QString>(QStringLiteral("301")));

        // Blanks are no number: the whole period again.
        picker()->searchField()->editor()->selectAll();
        // The blanks replace the selected "301". They count as no filter, so the query drops the
        // Id parameter instead of sending an empty one.
        QTest::keyClicks(picker()->searchField()->editor(), QStringLiteral("  "));
        QTRY_COMPARE(listQueries().size(), 3);
        QCOMPARE(listQueries().last(), baseQuery());
        QVERIFY(!picker()->idFilter());
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
    }

    void pickerLoadingEmptyAndFailure()
    {
        // Slow reply: the loading view.
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        FakeScript{.reply = FakeReply::data(Json::array()), .delay = 600ms});
        // The flow is started by hand because openPicker waits until loading is over, and the
        // loading view is what is checked here.
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(
            InvoiceController::onOpenInvoices(m_window.window.get(), TableModel(std::nullopt, TableStatus::open, 0, 2, 0.0)),
            finished);
        QTRY_VERIFY(picker());
        // Must be found within the 600 ms that the scripted reply is held back.
        auto *loading = picker()->list()->findChild<LoadingView *>();
        QVERIFY(loading);
        QCOMPARE(loading->message(), QStringLiteral("Buscando balcões…"));
        QTRY_COMPARE(picker()->list()->state(), AppAsyncBuilderBase::State::empty);
        auto *empty = qobject_cast<EmptyStateView *>(picker()->list()->shown());
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("Nenhum balcão encontrado"));
        QCOMPARE(empty->message(), QStringLiteral("Ajuste o período ou o número pesquisado."));

        // A failed request looks the same; changing a filter asks again.
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "Falhou"}})});
        // The failing reply is scripted before the tap, because the tap is what sends the next
        // request.
        tap(picker()->billedChip());
        QTRY_COMPARE(picker()->list()->state(), AppAsyncBuilderBase::State::failed);
        // Fetched again because the view on show may have been replaced by the reload. The state
        // tells a failure from an empty list, while the text doesn't.
        empty = qobject_cast<EmptyStateView *>(picker()->list()->shown());
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("Nenhum balcão encontrado"));
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
    }

    void pickerGrabs()
    {
        for (const bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            // The picker is opened anew after the theme is set, so it is built in the colours
            // being saved.
            auto finished = openPicker();
            tap(picker()->billedChip());
            QTRY_COMPARE(tiles().size(), 5);
            // Gives the dialog time to settle and repaint after the tiles appear. The pictures are
            // saved but not compared with anything.
            QTest::qWait(300);
            QVERIFY(test::saveGrab(m_window.window.get(), dark ? QStringLiteral("parked_picker_dark.png")
                                                               : QStringLiteral("parked_picker_light.png")));
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
            QTRY_VERIFY(finished->done);
        }
    }

    // ---- resuming ----

    // F9 on the empty counter opens the picker; the chosen sale, after the supervisor's
    // authorisation, becomes the counter in progress and is loaded on the screen.
    void resumingLoadsTheChosenSale()
    {
        // Without a stored id the screen opens on an empty counter; otherwise it would load 812.
        test::waitFor(Memory1::remove(Keys::currentFastCashId));
        InvoicePage *page = openCounterScreen();
        QVERIFY(page && page->isLoaded());
        QVERIFY(!page->currentTable().invoice());
        QTest::keyClick(m_window.window.get(), Qt::Key_F9);
        QTRY_VERIFY(picker());
        QTRY_COMPARE(tiles().size(), 3);
        // With 812, 302 and 301 listed, index 2 is 301.
        tap(picker()->grid()->tile(2));
        QTRY_VERIFY(!picker());
        // The stored id changes after the picker has closed and the supervisor has answered, so it
        // is waited for.
        QTRY_COMPARE(storedCounter(), QVariant(301));
        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Retomar balcão 301")});
        QTRY_VERIFY(page->currentTable().invoice());
        QCOMPARE(page->currentTable().invoice()->id, std::optional<qint64>(301));
        QTRY_VERIFY(headerButtons(page).contains(QStringLiteral("Estacionar")));
    }

    void resumingWithPendingItemsAsksFirst()
    {
        test::waitFor(Memory1::remove(Keys::currentFastCashId));
        localProducts().addProduct(product(), 1);
        // Switches to the pending tab, so the test can see whether the resume switches back from
        // it.
        invoiceProductNotifier().changeProductListTab(true);
        auto finished = openPicker();
        OpenInvoicesSelection *selection = picker();
        tap(selection->grid()->tile(1));
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Descartar itens pendentes?"));
        QCOMPARE(dialogMessage(),
                 QStringLiteral("Existem itens não confirmados no balcão atual. Ao continuar, eles serão perdidos."));
        // Declining leads back to the picker with the item kept. The supervisor hasn't been asked
        // yet, so this question comes before the permission.
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(picker());
        QCOMPARE(localProducts().items().size(), std::size_t(1));
        QVERIFY(m_prompt->asked.isEmpty());

        // Uses picker() again rather than the earlier pointer, since the dialog on show may not be
        // the same one.
        tap(picker()->grid()->tile(1));
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Descartar itens pendentes?"));
        confirmDialog();
        QTRY_VERIFY(finished->done);
        // Agreeing drops the item, leaves the pending tab and makes 302 the counter in progress.
        QVERIFY(localProducts().items().empty());
        QVERIFY(!invoiceProductNotifier().isPendingTab());
        QCOMPARE(storedCounter(), QVariant(302));
    }

    void resumingABilledSaleIsRefused()
    {
        auto finished = openPicker();
        tap(picker()->billedChip());
        // The wait matters for the index below: tile 1 is 302 in the short list and 304 once the
        // billed ones are shown.
        QTRY_COMPARE(tiles().size(), 5);
        tap(picker()->grid()->tile(1)); // 304, billed (6)
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Operação não concluída"));
        QCOMPARE(dialogMessage(), QStringLiteral("Selecione um balcão em aberto para retomar."));
        // The message has to be closed, as the flow waits for it before it ends.
        confirmDialog();
        QTRY_VERIFY(finished->done);
        QCOMPARE(storedCounter(), QVariant(kCounterSale));
    }

    // The operator agrees to lose the pending items at the choice, but they go only once
    // the supervisor's permission and the billed check have passed: a refused resume
    // leaves the counter as it was, pending items included.
    void refusedResumeKeepsThePendingItems_data()
    {
        QTest::addColumn<bool>("billed");
        QTest::newRow("the supervisor refuses") << false;
        QTest::newRow("a billed sale") << true;
    }

    void refusedResumeKeepsThePendingItems()
    {
        QFETCH(bool, billed);
        // The two rows stop the flow at different points: one at the supervisor's answer, the
        // other at the billed check with the permission granted.
        if (!billed)
            m_prompt->answer.reset();
        localProducts().addProduct(product(), 1);
        invoiceProductNotifier().changeProductListTab(true);
        auto finished = openPicker();
        if (billed) {
            tap(picker()->billedChip());
            QTRY_COMPARE(tiles().size(), 5);
        }
        tap(picker()->grid()->tile(1)); // 304 billed (6) with the billed ones shown, else 302
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Descartar itens pendentes?"));
        confirmDialog();
        // A billed sale ends in a message to close. The supervisor's refusal opens no further
        // dialog.
        if (billed) {
            QTRY_COMPARE(dialogTitle(), QStringLiteral("Operação não concluída"));
            confirmDialog();
        }
        QTRY_VERIFY(finished->done);
        // The item, the pending tab and the stored counter are checked together, as a resume that
        // stopped halfway could have changed one without the others.
        QCOMPARE(localProducts().items().size(), std::size_t(1));
        QVERIFY(invoiceProductNotifier().isPendingTab());
        QCOMPARE(storedCounter(), QVariant(kCounterSale));
    }

    void refusedResumeChangesNothing()
    {
        m_prompt->answer.reset();
        auto finished = openPicker();
        tap(picker()->grid()->tile(2));
        QTRY_VERIFY(finished->done);
        // The permission names the chosen sale, 301, and not the counter in progress. It is asked
        // once and not repeated after the refusal.
        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Retomar balcão 301")});
        QVERIFY(!shell());
        QCOMPARE(storedCounter(), QVariant(kCounterSale));
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestParking)
#include "tst_parking.moc"
