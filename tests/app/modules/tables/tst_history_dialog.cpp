// The sales history: opened from the table map and the card list, loading the billed sales
// of the period from the fake back office, narrowed by a debounced number, the details of
// one sale and the prints of its reports.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/text_controller.h"
#include "app/data/cards/card_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/tables/tables_respository.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/history_dialog.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/date_filter/app_date_picker.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "support/async_wait.h"
#include "support/elided_texts.h"
#include "support/fake_print_service.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QDate>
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

// A billed sale of today.
Json billedSale(qint64 id, int orderType, const char *number, double value)
{
    // The sale is dated today so that it falls inside the period the history opens with. The order
    // type decides which history lists it: 5 is what the table query asks for and 4 what the card
    // query asks for, as the expected queries in openedFromThePages() show. The number is text
    // with leading zeros, such as "007".
    return Json{{"id", id},
                {"empresaId", 1},
                {"tipoPedido", orderType},
                {"numeroMesa", number},
                {"situacao", 2},
                {"situacaoBloqueio", 1},
                {"valorLiquido", value},
                {"clienteNome", "CONSUMIDOR FINAL"},
                {"dataEmissao", QDate::currentDate().toString(Qt::ISODate).toStdString() + "T12:30:00"},
                {"horaEmissao", "12:30"}};
}

} // namespace

// Each test starts from a fresh station, print service and update stream made in init(), but opens
// the window itself, directly or through openHistory(). The helpers find the dialog by looking at
// the top of the navigator, so their answers change as dialogs open and close. Checks on traffic
// read the request log of the fake office, which the tests clear just before the action they
// measure.
class TestHistoryDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    std::unique_ptr<test::ScopedPrintService> m_print;
    std::unique_ptr<UpdateStream> m_stream;
    // Empty until openWindow() runs, and emptied again by cleanup(); it owns the window the pages
    // live in.
    test::NavigatorWindow m_window;
    // Guarded pointers, set by the page factories: they turn null when the window destroys its
    // pages.
    QPointer<TablesPage> m_tables;
    QPointer<CardPage> m_cards;

    // Usable between init() and cleanup() only, since the station exists just for that time.
    fakes::FakeBackOffice &office() { return *m_station->office; }
    // Handed to UpdateStream in init(). It finishes at once with a fixed number and sends nothing
    // to the fake office, so it adds no request to the log.
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    // The factories run when a route is pushed, not here, so m_tables and m_cards stay null until
    // then. The QVERIFY at the end returns from this helper alone: a test goes on after a failure
    // here, with the failure recorded.
    void openWindow()
    {
        RouteTable pages;
        pages.insert(QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); });
        pages.insert(QStringLiteral("/tables/"), [this] {
            TablesPage::Options options;
            // A raw pointer to the fixture's stream: the page must be gone before the stream is,
            // which is why cleanup() drops the window first.
            options.stream = m_stream.get();
            return m_tables = new TablesPage(options);
        });
        pages.insert(QStringLiteral("/cards/"), [this] {
            CardPage::Options options;
            options.stream = m_stream.get();
            return m_cards = new CardPage(options);
        });
        m_window = test::openNavigatorWindow(std::move(pages), QSize(1400, 900));
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
    }

    void pushPage(const QString &name)
    {
        // The task of the push is not awaited, so control comes back to the test while the page is
        // open.
        [[maybe_unused]] auto pushed = m_window.navigator->push(m_window.navigator->namedRoute(name));
    }

    AppDialogShell *topShell() const
    {
        return test::topDialog(m_window.navigator);
    }

    // Null when no dialog is on top, or when the top one holds no HistoryDialog, so it can be
    // polled while the dialog opens.
    HistoryDialog *history() const
    {
        AppDialogShell *shell = topShell();
        return shell ? shell->findChild<HistoryDialog *>() : nullptr;
    }

    // Opens the history straight, with the loaders of the pages and a short number wait.
    HistoryDialog *openHistory(const QString &label)
    {
        openWindow();
        pushPage(QStringLiteral("/home/"));
        // Only the exact label "Mesas" selects the closed tables; any other label, such as
        // "Comanda", selects the closed cards.
        HistoryLoader loader = label == QLatin1String("Mesas")
            ? HistoryLoader([](HistoryFilter filter) { return TablesRespository::getClosedTables(filter, {}); })
            : HistoryLoader([](HistoryFilter filter) { return CardRepository::getClosedCards(filter, {}); });
        // Launched rather than awaited, so that the test can go on and drive the open dialog. The
        // debounce of 150 ms is the figure the waits in numberSearch() are measured against.
        launchTask(historyDialog(std::move(loader), label, {.numberDebounce = 150ms, .focusDelay = 10ms}),
                   QStringLiteral("test"));
        // The outcome of the wait is ignored: if the dialog does not appear in time, the line
        // below returns null and the caller has to check for it.
        QTest::qWaitFor([this] { return history() != nullptr; });
        return history();
    }

    // The queries of the history loads so far (the pages' own lists ask for open sales).
    QStringList loads() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requestsTo("GET", QStringLiteral("/v2/vendas/venda"))) {
            const QString query = QString::fromUtf8(request.rawQuery);
            // Relies on Situacao=2 being the first parameter of the query, as it is for both
            // tables and cards.
            if (query.startsWith(QLatin1String("Situacao=2")))
                out << query;
        }
        return out;
    }

    static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

    // Waits up to five seconds for a result tile by object name, "history-" and the sale's id. The
    // result view is asked for again at each poll, because it is a different widget for results,
    // for an empty answer and for an error. Null when the time runs out.
    QWidget *tile(HistoryDialog *dialog, const QString &name) const
    {
        QWidget *found = nullptr;
        QTest::qWaitFor([&] {
            QWidget *view = dialog->resultView();
            found = view ? view->findChild<QWidget *>(name) : nullptr;
            return found != nullptr;
        }, 5000);
        return found;
    }

    // Writes straight into the state the fake office answers from, so it has to be called before
    // the details are opened.
    void setReports(const Json &reports) { office().state()["backoffice"]["relatorios"]["orcamento"] = reports; }

    // Opens the history, clicks the tile of one sale and waits for its details. History and
    // details are both AppDialogShells, so the presence of HistoryPrints tells that the top one is
    // the details. Null when any of these steps fails.
    AppDialogShell *openDetails(const QString &label, const QString &tileName)
    {
        HistoryDialog *dialog = openHistory(label);
        if (!dialog)
            return nullptr;
        QWidget *found = tile(dialog, tileName);
        if (!found)
            return nullptr;
        // Clicks at half the width and 20 pixels above the lower edge: a tile 300 wide and 120
        // high is hit at (150, 100).
        QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(found->width() / 2, found->height() - 20));
        QTest::qWaitFor([this] { return topShell() && topShell()->findChild<HistoryPrints *>(); });
        return topShell() && topShell()->findChild<HistoryPrints *>() ? topShell() : nullptr;
    }

    // Waits until the reports have been read, which shows as either buttons or the
    // "historyNoReports" view. An empty list can therefore mean no reports or five seconds without
    // an answer; noReports() checks for the view as well to tell the two apart.
    QList<AppActionButton *> reportButtons(AppDialogShell *details) const
    {
        QList<AppActionButton *> out;
        QTest::qWaitFor([&] {
            out = details->findChildren<AppActionButton *>(QStringLiteral("historyReport"));
            return !out.isEmpty() || details->findChild<EmptyStateView *>(QStringLiteral("historyNoReports"));
        }, 5000);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // The order matters: the station comes first, because office() and the stored values depend on
    // it, and the request log is cleared last, so that no request of the preparation counts in a
    // test.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        m_print = std::make_unique<test::ScopedPrintService>();
        // Company 1 is the one the expected queries carry as EmpresaId=1 and the report body as
        // "empresaId":1.
        test::waitFor(Memory1::write(Keys::companyId, Json(1)));
        test::waitFor(Memory1::write(Keys::totalTables, Json(4)));
        test::waitFor(Memory1::write(Keys::isFixedCardAmount, Json(false)));
        // Two table sales, 120 with number 007 and 121 with number 012, and one card sale, 123
        // with number 005. The tests name tiles by the first figure and search by the second.
        office().state()["vendas"] = Json::array({billedSale(120, 5, "007", 35.5), billedSale(121, 5, "012", 80),
                                                  billedSale(123, 4, "005", 42.9)});
        m_stream = std::make_unique<UpdateStream>(&TestHistoryDialog::longDelay, 1s);
        generalInvoiceNotifier().clearState();
        office().clearRequests();
    }

    void cleanup()
    {
        // The window goes before the stream, since its pages hold a raw pointer to it, and the
        // station goes last, so that the fake office is there while the rest is taken down.
        m_window = {};
        generalInvoiceNotifier().clearState();
        m_stream.reset();
        m_print.reset();
        m_station.reset();
    }

    // The table map and the card list open their own history from the button and the hot
    // key; it loads today's billed sales of their kind, without a number.
    void openedFromThePages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tileName");
        // First and last day are both today, the period the dialog opens with.
        const QString period = QStringLiteral("&DataInicial=") + today() + QStringLiteral("&DataFinal=") + today();
        // The table history asks for two states, 2 and 6, where the card history asks for state 2
        // alone.
        const QString tables = QStringLiteral("Situacao=2&Situacao=6&TipoPedido=5&EmpresaId=1&Sort=id:asc&Skip=0") + period;
        const QString cards = QStringLiteral("Situacao=2&TipoPedido=4&EmpresaId=1&Sort=id:asc&Skip=0") + period;
        // Gives four rows, each page by button and by hot key. The expected query is the same for
        // both ways in.
        for (const bool byKey : {false, true}) {
            const QString how = byKey ? QStringLiteral(", hot key") : QStringLiteral(", button");
            QTest::newRow(qPrintable(QStringLiteral("tables") + how))
                << QStringLiteral("/tables/") << byKey << QStringLiteral("Histórico de mesas")
                << QStringLiteral("Número da mesa") << tables << QStringLiteral("history-121");
            QTest::newRow(qPrintable(QStringLiteral("cards") + how))
                << QStringLiteral("/cards/") << byKey << QStringLiteral("Histórico de comandas")
                << QStringLiteral("Número da comanda") << cards << QStringLiteral("history-123");
        }
    }
    void openedFromThePages()
    {
        QFETCH(QString, page);
        QFETCH(bool, byKey);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, query);
        QFETCH(QString, tileName);
        openWindow();
        pushPage(page);
        // The cast gives both branches of the conditional one type, since the two pages are
        // different classes.
        QWidget *shown = page == QLatin1String("/tables/") ? static_cast<QWidget *>(m_tables) : m_cards;
        QTRY_VERIFY(shown && shown->isVisible());
        // Leaves the page time to send its own first requests, so that clearing the log afterwards
        // removes them.
        QTest::qWait(100);
        office().clearRequests();
        if (byKey) {
            // The key is read from the notifier instead of being written here, so the test follows
            // whatever key is set for the history.
            QTest::keyClick(shown, Qt::Key(globalNotifier().getKeyboardKey(Keyboard::history)));
        } else {
            const QString button = page == QLatin1String("/tables/") ? QStringLiteral("tableHistoryButton")
                                                                     : QStringLiteral("cardHistoryButton");
            QTest::mouseClick(shown->findChild<QWidget *>(button), Qt::LeftButton);
        }
        QTRY_VERIFY(history());
        QCOMPARE(topShell()->header()->titleText()->text(), title);
        QCOMPARE(topShell()->header()->subtitleText()->text(), QStringLiteral("Vendas faturadas no período"));
        QCOMPARE(history()->numberField()->editor()->placeholderText(), hint);
        // Waiting for the tile also makes sure the load has ended before the queries are compared.
        QVERIFY(tile(history(), tileName));
        // Comparing the whole list checks both the exact query and that opening the dialog loaded
        // just once.
        QCOMPARE(loads(), QStringList{query});
        QTRY_VERIFY(history()->numberField()->editor()->hasFocus());
    }

    // Two digits typed at once make one load for the two-digit number; clearing the field
    // loads the whole period again; nothing found shows the empty view.
    void numberSearch()
    {
        HistoryDialog *dialog = openHistory(QStringLiteral("Mesas"));
        QVERIFY(dialog);
        QVERIFY(tile(dialog, QStringLiteral("history-120")));
        QTRY_VERIFY(dialog->numberField()->editor()->hasFocus());
        // The load made on opening must not count below.
        office().clearRequests();

        QTest::keyClicks(dialog->numberField()->editor(), QStringLiteral("12"));
        QVERIFY(tile(dialog, QStringLiteral("history-121")));
        QTRY_COMPARE(loads().size(), 1);
        // The "&" after 12 matters: without it a search for 123 would pass too.
        QVERIFY(loads().constFirst().contains(QStringLiteral("&NumeroMesa=12&")));
        // Twice the 150 ms debounce, so that a second load, one per typed digit, would have shown
        // up by now.
        QTest::qWait(300);
        QCOMPARE(loads().size(), 1);
        QVERIFY(!dialog->resultView()->findChild<QWidget *>(QStringLiteral("history-120")));

        // The field now reads 123. That is the id of a sale, but no sale has it as its number, so
        // the result is empty.
        QTest::keyClicks(dialog->numberField()->editor(), QStringLiteral("3"));
        QTRY_VERIFY(qobject_cast<EmptyStateView *>(dialog->resultView()));
        auto *empty = qobject_cast<EmptyStateView *>(dialog->resultView());
        QCOMPARE(empty->title(), QStringLiteral("Nenhum registro encontrado"));
        QCOMPARE(empty->message(), QStringLiteral("Ajuste o período ou o número pesquisado."));

        office().clearRequests();
        QTest::mouseClick(dialog->numberField()->clearButton(), Qt::LeftButton);
        QVERIFY(tile(dialog, QStringLiteral("history-120")));
        // Clearing gives one load, and the filter below holds no number at all rather than an
        // empty or zero one.
        QCOMPARE(loads().size(), 1);
        QVERIFY(!loads().constFirst().contains(QStringLiteral("NumeroMesa")));
        QCOMPARE(dialog->filter().id, std::nullopt);
    }

    // A chosen period loads that period with the number typed; "Hoje" goes back to today.
    void period()
    {
        // A sale with the same number as 120 but dated 2 March 2026: it shows that the period and
        // the number are applied together.
        office().state()["vendas"].push_back(billedSale(130, 5, "007", 12));
        office().state()["vendas"].back()["dataEmissao"] = "2026-03-02T10:00:00";
        HistoryDialog *dialog = openHistory(QStringLiteral("Mesas"));
        QVERIFY(dialog);
        QVERIFY(tile(dialog, QStringLiteral("history-120")));
        QTest::keyClicks(dialog->numberField()->editor(), QStringLiteral("7"));
        // The second load is the one for number 7. It is over when sale 121, number 012, has left
        // the view; the count alone would be reached as soon as the request is logged.
        QTRY_VERIFY(loads().size() == 2 && !dialog->resultView()->findChild<QWidget *>(QStringLiteral("history-121")));
        office().clearRequests();

        const DateRange march{QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0))};
        // Stands in for the period dialog and answers with March at once, so no calendar has to be
        // operated.
        dialog->datePicker()->setDialogOpener([march](PeriodDialogRequest) -> QCoro::Task<std::optional<DateRange>> {
            co_return march;
        });
        test::waitFor(dialog->datePicker()->rangeSelectDialog());
        QVERIFY(tile(dialog, QStringLiteral("history-130")));
        QCOMPARE(loads().size(), 1);
        // The number typed earlier is still sent, ahead of the new dates.
        QVERIFY(loads().constFirst().endsWith(QStringLiteral("&NumeroMesa=7&DataInicial=2026-03-01&DataFinal=2026-03-31")));

        office().clearRequests();
        dialog->datePicker()->chooseToday();
        // Sale 120 is dated today, so its tile coming back shows that the March result has been
        // replaced.
        QVERIFY(tile(dialog, QStringLiteral("history-120")));
        QVERIFY(loads().constFirst().endsWith(QStringLiteral("&DataInicial=") + today() + QStringLiteral("&DataFinal=") + today()));
    }

    // A failed load shows the error view; the next change loads again.
    void failedLoad()
    {
        // Scripted before the dialog opens, because its first load starts with the opening.
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "Falha"}})});
        HistoryDialog *dialog = openHistory(QStringLiteral("Comanda"));
        QVERIFY(dialog);
        QTRY_VERIFY(qobject_cast<AsyncErrorView *>(dialog->resultView()));
        // Card sale 123 has the number 005, which the search for 5 finds once the office answers
        // normally again.
        QTest::keyClicks(dialog->numberField()->editor(), QStringLiteral("5"));
        QVERIFY(tile(dialog, QStringLiteral("history-123")));
    }

    // The details of card 5: its number and sale in the title, the sale's panel in the
    // history view and one print button per report, labelled by description, code or
    // "Relatório", and disabled without a code.
    void detailsAndReportButtons()
    {
        // One report for each naming case: description and code, code alone, description alone,
        // neither. The two without a code are the ones expected to be off.
        setReports(Json::array({Json{{"id", 1}, {"codigoRelatorio", "ORC001"}, {"descricaoRelatorio", "Pedido (cupom)"}},
                                Json{{"id", 2}, {"codigoRelatorio", "ORC002"}},
                                Json{{"id", 3}, {"descricaoRelatorio", "Sem código"}},
                                Json{{"id", 4}}}));
        AppDialogShell *details = openDetails(QStringLiteral("Comanda"), QStringLiteral("history-123"));
        QVERIFY(details);
        // The title keeps three digits while the panel below gives the number as the integer 5.
        QCOMPARE(details->header()->titleText()->text(), QStringLiteral("Comanda 005"));
        QCOMPARE(details->header()->subtitleText()->text(), QStringLiteral("Venda 123 \u2022 Faturada"));
        auto *panel = details->findChild<TableInfosSection *>();
        QVERIFY(panel);
        QVERIFY(panel->isHistory());
        QCOMPARE(panel->table().number(), 5);
        QVERIFY(details->findChild<QWidget *>(QStringLiteral("invoicePaymentsCard")));

        const QList<AppActionButton *> buttons = reportButtons(details);
        QStringList labels;
        // Folds the enabled state into the label, so that one comparison checks order, names and
        // state together.
        for (AppActionButton *button : buttons)
            labels << button->label() + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
        QCOMPARE(labels, (QStringList{QStringLiteral("Pedido (cupom)"), QStringLiteral("ORC002"),
                                      QStringLiteral("Sem código (off)"), QStringLiteral("Relatório (off)")}));
        office().clearRequests();
        // The third report has no code, so its button is off and the click must not send a request
        // within the wait.
        QTest::mouseClick(buttons.at(2), Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(office().requestsTo("POST", QStringLiteral("/relatorios/relatorio/gerarRelatorio")).isEmpty());
    }

    // No report configured, or a configuration read that fails: "Sem relatórios".
    void noReports_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("none configured") << false;
        QTest::newRow("read fails") << true;
    }
    void noReports()
    {
        QFETCH(bool, failing);
        if (failing) {
            office().script("GET", QStringLiteral("/relatorios/configuracaorelatorio"),
                            FakeScript{.reply = FakeReply::json(500, Json{{"message", "Falha"}}), .times = std::nullopt});
            // Has to be announced before the message is logged. It is also a check: Qt Test fails
            // the test when the announced message does not arrive.
            QTest::ignoreMessage(QtDebugMsg, "[getReportConfigs]>> orcamento not have configurations");
        } else {
            setReports(Json::array());
        }
        AppDialogShell *details = openDetails(QStringLiteral("Mesas"), QStringLiteral("history-120"));
        QVERIFY(details);
        QCOMPARE(details->header()->titleText()->text(), QStringLiteral("Mesa 007"));
        // The empty list alone would also come from a timeout, so the view itself is looked up
        // next.
        QVERIFY(reportButtons(details).isEmpty());
        auto *empty = details->findChild<EmptyStateView *>(QStringLiteral("historyNoReports"));
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("Sem relatórios"));
        QCOMPARE(empty->message(), QStringLiteral("Nenhum relatório de orçamento configurado."));
    }

    // The report of sale 123 is generated for that sale and opens as "pedido_123".
    void printsTheSale()
    {
        // The report has the id 11 and the code ORC001; the request is expected to name it by the
        // code.
        setReports(Json::array({Json{{"id", 11}, {"codigoRelatorio", "ORC001"}, {"descricaoRelatorio", "Pedido (cupom)"}}}));
        AppDialogShell *details = openDetails(QStringLiteral("Comanda"), QStringLiteral("history-123"));
        QVERIFY(details);
        const QList<AppActionButton *> buttons = reportButtons(details);
        QCOMPARE(buttons.size(), 1);
        office().clearRequests();
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        // Ten seconds instead of the usual five, as the report has to be generated and the
        // document opened before the title changes.
        QTRY_VERIFY_WITH_TIMEOUT(topShell() && topShell()->header()->titleText()->text()
                                     == QStringLiteral("Documento pedido 123"), 10000);
        const QList<FakeRequest> posts = office().requestsTo("POST", QStringLiteral("/relatorios/relatorio/gerarRelatorio"));
        QCOMPARE(posts.size(), 1);
        // The body is compared as text, so the order of the keys counts as well as their values.
        // The sale's id travels as the string "123".
        QCOMPARE(QString::fromStdString(posts.first().json().dump()),
                 QStringLiteral(R"({"empresaId":1,"codigoRelatorio":"ORC001","tipoGeracaoRelatorio":1,)"
                                R"("parametros":[{"nome":"id","valor":"123"}],"configuracao":{"id":1,"tipoGeracaoRelatorio":1}})"));
    }

    // Saves pictures of the list and of the details in the light and the dark look, and checks on
    // the way that no report name is cut off.
    void grabs()
    {
        setReports(Json::array({Json{{"id", 11}, {"codigoRelatorio", "ORC001"}, {"descricaoRelatorio", "Pedido (cupom)"}},
                                Json{{"id", 12}, {"codigoRelatorio", "ORC002"}, {"descricaoRelatorio", "Produção (cozinha)"}}}));
        // With sale 123 from init() this makes three cards in the picture.
        office().state()["vendas"].push_back(billedSale(124, 4, "008", 18.75));
        office().state()["vendas"].push_back(billedSale(125, 4, "014", 230.1));
        for (const bool dark : {false, true}) {
            QVERIFY(test::installRealLook(dark));
            HistoryDialog *dialog = openHistory(QStringLiteral("Comanda"));
            QVERIFY(dialog);
            // The window installs the light look; the theme goes on after it.
            QVERIFY(test::installRealLook(dark));
            QVERIFY(tile(dialog, QStringLiteral("history-125")));
            QTest::qWait(300);
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("history_dialog_") + theme + QStringLiteral(".png")));
            // Looked up again by name rather than kept from before, since the view may have been
            // rebuilt by the change of look.
            QWidget *found = tile(dialog, QStringLiteral("history-123"));
            QTest::mouseClick(found, Qt::LeftButton, {}, QPoint(found->width() / 2, found->height() - 20));
            QTRY_VERIFY(topShell() && topShell()->findChild<HistoryPrints *>());
            const QList<AppActionButton *> reports = reportButtons(topShell());
            QCOMPARE(reports.size(), 2);
            QTest::qWait(500);
            // The report names wrap in the narrow column rather than being cut.
            for (AppActionButton *button : reports)
                QVERIFY2(!button->isElided(), qPrintable(button->label() + QLatin1Char(' ') + QString::number(button->width())));
            QCOMPARE(test::elidedTexts(topShell(), {QStringLiteral("historyReport")}), QStringList());
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("history_details_") + theme + QStringLiteral(".png")));
            // Closes the window with its dialogs, so that the next round of the loop opens its own
            // from nothing.
            m_window = {};
        }
        // The look belongs to the whole application and initTestCase() installs it once, so the
        // dark one must not remain for what runs next.
        QVERIFY(test::installRealLook(false));
    }
};

QTEST_MAIN(TestHistoryDialog)
#include "tst_history_dialog.moc"
