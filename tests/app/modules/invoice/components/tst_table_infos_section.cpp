// The sale's side panel: the footer's totals, buttons, key labels and widths, the pending
// summary and badge, the customer row, editing the observation and switching the
// unregistered-customer mode against the fake back office, the tabs, and the read-only
// history view.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/state/tab_controller.h"
#include "app/core/values/formatters.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_switcher_atom.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// QTest keeps the cells of its data tables by meta type, so Json is declared as one here for the
// columns and QFETCH calls below that carry back-office records.
Q_DECLARE_METATYPE(Json)
using KeyNames = QMap<Keyboard, QString>;
// The alias is needed because the preprocessor would read the comma in QMap<Keyboard, QString> as
// splitting the macro's arguments. QFETCH has the same limit, so the test that fetches a key map
// uses this name too, while its rows can stream the plain QMap, which is the same type.
Q_DECLARE_METATYPE(KeyNames)

namespace {

// Takes id before type and passes them on the other way round. numeroMesa is Json so that a test
// can give the padded text the records carry, such as "003", while the matching TableModel holds
// the plain number 3.
Json sale(qint64 id, int type, const Json &numeroMesa, Json extra = Json::object())
{
    return test::openSaleOfType(type, id, numeroMesa, std::move(extra));
}

// Puts the arguments in the order the tests read best; TableModel itself wants invoice, status,
// number, type. A std::nullopt invoice stands for a place that has no sale yet.
TableModel place(int number, int type, std::optional<Orcamento> invoice, TableStatus status)
{
    return TableModel(invoice, status, number, type);
}

Orcamento invoice(qint64 id, int type, qint64 situacao = 1, qint64 bloqueio = 1)
{
    Orcamento value{.id = id, .valorLiquido = double(id) + 0.5, .situacao = situacao, .tipoPedido = type};
    value.situacaoBloqueio = bloqueio;
    return value;
}

Produto product()
{
    return ProductPricing::fromJson(Json{{"id", 101}, {"descricao", "Produto 101"}, {"unidadeId", 1}, {"valorVenda", 10.0}});
}

// Adds the same product one unit at a time. Repeated adds are expected to count separately: two
// calls to addProduct must read as "2 ITENS" in pendingSummary.
void addPending(int count)
{
    for (int i = 0; i < count; ++i)
        localProducts().addProduct(product(), 1);
}

// Expected amounts go through the app's own formatter, so the tests compare values and do not fix
// the separators or the currency sign themselves.
QString money(double value)
{
    return DoubleFormater::toMoney(value);
}

} // namespace

// Each test function, and each data row, runs between its own init() and cleanup(), with a new
// station and window. A test prepares the back office and the shared notifiers first and opens the
// panel last, because opening a place that has a sale starts a read at once.
class TestTableInfosSection : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;
    // Set by the route's builder in openPanel() and cleared by Qt when the panel is destroyed.
    // Tests that wait for the screen to follow a change read this member and not their local
    // pointer, so they still look at the current panel if the builder has run again.
    QPointer<TableInfosSection> m_panel;

    // Valid only between init() and cleanup(), since it dereferences the station that those two
    // create and reset.
    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Pushes a page whose builder makes the panel, then runs the event loop until the builder has
    // set m_panel. The result is null if that does not happen within qWaitFor's default time.
    // Meant for one call per test: with an earlier panel still alive, the wait would have nothing
    // to wait for.
    TableInfosSection *openPanel(TableModel table, bool isHistory = false, QSize size = QSize(400, 820))
    {
        // The table, flag and size are captured by value because the builder belongs to the route
        // and can run after this function has returned.
        auto route = Route::page(QStringLiteral("panel"), [this, table, isHistory, size] {
            auto *holder = new QWidget;
            auto *panel = new TableInfosSection(table, isHistory, holder);
            // The panel sits in a plain holder without a layout, so it keeps exactly the size
            // asked for and the width tests do not depend on the window's 900 pixels.
            panel->setGeometry(QRect(QPoint(20, 20), size));
            m_panel = panel;
            return holder;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        (void)QTest::qWaitFor([this] { return !m_panel.isNull(); });
        return m_panel;
    }

    // Builds a whole key map from the defaults, then lays the changes over it, then takes out the
    // removed actions, so a removal wins over a change to the same action. The result is handed
    // over as a full map, which is why setKeys({}) is enough to bring the defaults back.
    void setKeys(const QMap<Keyboard, QString> &changes, const QList<Keyboard> &removed = {})
    {
        QMap<Keyboard, QString> keys;
        for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
            keys.insert(action, name);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            keys.insert(it.key(), it.value());
        for (Keyboard action : removed)
            keys.remove(action);
        globalNotifier().setKeyboardKeys(keys);
    }

    // Lists the footer's buttons as text, with "(off)" after a disabled one, as in "Limpar(off)".
    // The order is that of the widget tree, so the expected lists in footer_data depend on the
    // order in which the footer adds its buttons.
    static QStringList buttons(PanelFooter *footer)
    {
        QStringList out;
        for (AppActionButton *button : footer->findChildren<AppActionButton *>()) {
            // isHidden() is true only for a widget that was itself hidden, unlike !isVisible(),
            // which would also drop buttons whose window or parent is not showing yet.
            if (button->isHidden() || button->parent() == nullptr)
                continue;
            out << button->label() + (button->isEnabled() ? QString() : QStringLiteral("(off)"));
        }
        return out;
    }

    // Turns the recorded sale requests into lines such as "GET
    // /vendas/venda?EmpresaId=1&TipoPedido=2&id=812". The prefix test also lets through requests
    // to a single sale, like "PUT /vendas/venda/33". The query is added as it was sent, so a
    // comparison also checks the order of its parameters.
    QStringList saleRequests() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            // The sent-item list reads its items and parts on its own.
            if (request.method == "GET"
                && (request.path.endsWith(QLatin1String("/item")) || request.path.endsWith(QLatin1String("/fechamentos-mesa"))))
                continue;
            if (request.path.startsWith(QLatin1String("/vendas/venda")))
                out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path
                        + (request.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + QString::fromLatin1(request.rawQuery));
        }
        return out;
    }

    QStringList notices() const
    {
        return test::noticeTexts(m_window.navigator, test::NoticeForm::titleAlone);
    }

    // Null when no dialog is open, which lets the tests wait both for a dialog to appear and for
    // it to close.
    AppDialogShell *topDialog() const
    {
        return test::topDialog(m_window.navigator);
    }

    // Types the observation into the open dialog and confirms it.
    void answerObservation(const QString &text)
    {
        // QTest's checking macros contain a bare return, so a helper that uses them has to return
        // void.
        QTRY_VERIFY(topDialog());
        auto *field = topDialog()->findChild<AppTextfieldAtom *>(QStringLiteral("observationField"));
        QVERIFY(field);
        // Sets the text through the controller, with no key events and no need for focus.
        // observationTypedIntoTheField covers the keyboard path.
        field->controller()->setText(text);
        auto *confirm = topDialog()->findChild<AppDialogPrimaryButton *>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!topDialog());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        // Short, to keep the tests quick, but not zero: choosingCurrentSettlesFirst has to see the
        // moment when the tab index has moved and the animation is still running.
        TabController::setAnimationDuration(60ms);
    }

    // The order matters. The station is signed in before any window exists, the sales and keys are
    // put back to a known start, and the request log is emptied last.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        office().state()["vendas"] = Json::array();
        // The key map lives in a global notifier that outlasts a single test, so one that changed
        // or removed a key would otherwise pass its map on to the next.
        setKeys({});
        RouteTable pages;
        pages.insert(QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); });
        m_window = test::openNavigatorWindow(std::move(pages), QSize(900, 900));
        QApplication::setActiveWindow(m_window.window.get());
        // Keyboard focus needs an active window: without it QApplication::focusWidget() would not
        // give the dialog's editor in observationTypedIntoTheField.
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
        [[maybe_unused]] auto home = m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/home/")));
        // Drops what signing in and opening the home page may have sent, so the request lists in
        // the tests begin with the panel's own traffic.
        office().clearRequests();
    }

    // The window goes first, taking the panel with it, so no widget is left to react while the
    // shared notifiers are cleared or to use the station once it is gone. The notifiers outlive
    // the test, and pending items or a cached observation left in them would show up in the next
    // one.
    void cleanup()
    {
        m_window = {};
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        invoiceProductNotifier().clearState();
        m_station.reset();
    }

    // ---- the footer

    void footer_data()
    {
        // Each row pairs the model the panel is opened with and the sales the back office holds,
        // then gives what the footer must show and the exact requests it may send. A null "sales"
        // cell, as opposed to an empty array, asks footer() for a failing server.
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QStringList>("requests");

        // A free table has no sale to read, so its rows expect no sale request at all.
        const QStringList none;
        QTest::newRow("free table")
            << place(3, 5, std::nullopt, TableStatus::open) << Json::array() << 0 << QStringLiteral("TOTAL DA MESA")
            << money(0)
            << QStringList{QStringLiteral("Confirmar itens(off)"), QStringLiteral("Finalizar(off)"),
                           QStringLiteral("Continuar(off)"), QStringLiteral("Limpar(off)"), QStringLiteral("Cancelar(off)")}
            << true << none;
        // The pending item turns on Confirm, Continue and Clear. Finish and Cancel stay off
        // because there is no sale, and the total stays at zero because pending items are not part
        // of it.
        QTest::newRow("free table with a pending item")
            << place(3, 5, std::nullopt, TableStatus::open) << Json::array() << 1 << QStringLiteral("TOTAL DA MESA")
            << money(0)
            << QStringList{QStringLiteral("Confirmar itens"), QStringLiteral("Finalizar(off)"), QStringLiteral("Continuar"),
                           QStringLiteral("Limpar"), QStringLiteral("Cancelar(off)")}
            << true << none;
        // The model says 33.5 and the back office 40, so the expected 40 shows that the re-read
        // replaces the model's total. An ongoing sale is looked up by table number and Situacao=1.
        QTest::newRow("busy table")
            << place(3, 5, invoice(33, 5), TableStatus::busy) << Json::array({sale(33, 5, "003", {{"valorLiquido", 40.0}})})
            << 0 << QStringLiteral("TOTAL DA MESA") << money(40)
            << QStringList{QStringLiteral("Pagar parte / histórico"), QStringLiteral("Confirmar itens(off)"),
                           QStringLiteral("Finalizar"), QStringLiteral("Continuar(off)"), QStringLiteral("Limpar(off)"),
                           QStringLiteral("Cancelar")}
            << true << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=3&Situacao=1")};
        // A closed sale is looked up by its id and without Situacao. The footer has another set of
        // buttons here, nothing for pending items among them, and no hint row.
        QTest::newRow("closed table")
            << place(3, 5, invoice(33, 5, 2), TableStatus::closed)
            << Json::array({sale(33, 5, "003", {{"situacao", 2}})}) << 0 << QStringLiteral("TOTAL DA MESA") << money(33.5)
            << QStringList{QStringLiteral("Partes / documentos"), QStringLiteral("Pagamentos"), QStringLiteral("Cancelar")}
            << false << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=3&id=33")};
        // A counter sale is looked up by id with no NumeroMesa. Its main button reads "Receber",
        // and there is no Continue button and no part payment.
        QTest::newRow("counter")
            << place(812, 2, invoice(812, 2), TableStatus::busy) << Json::array({sale(812, 2, "000")}) << 0
            << QStringLiteral("TOTAL DA VENDA") << money(812.5)
            << QStringList{QStringLiteral("Confirmar itens(off)"), QStringLiteral("Receber"), QStringLiteral("Limpar(off)"),
                           QStringLiteral("Cancelar")}
            << true << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=2&id=812")};
        // Closing shows in situacaoBloqueio 2 while situacao is still 1, so the lookup keeps
        // Situacao=1 and the buttons stay those of an ongoing sale. This is also the row whose
        // type, 4, triggers the tooltip check at the end of footer().
        QTest::newRow("card in closing")
            << place(7, 4, invoice(44, 4, 1, 2), TableStatus::closing)
            << Json::array({sale(44, 4, "007", {{"situacaoBloqueio", 2}})}) << 0 << QStringLiteral("TOTAL DA COMANDA")
            << money(44.5)
            << QStringList{QStringLiteral("Confirmar itens(off)"), QStringLiteral("Finalizar"), QStringLiteral("Continuar(off)"),
                           QStringLiteral("Limpar(off)"), QStringLiteral("Cancelar")}
            << true << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=4&NumeroMesa=7&Situacao=1")};
        // The null Json makes the read fail. The footer must then stop waiting, keep the model's
        // 99.5 and offer the same buttons as for a busy table.
        QTest::newRow("failed re-read keeps the model's total")
            << place(9, 5, invoice(99, 5), TableStatus::busy) << Json() << 0 << QStringLiteral("TOTAL DA MESA")
            << money(99.5)
            << QStringList{QStringLiteral("Pagar parte / histórico"), QStringLiteral("Confirmar itens(off)"),
                           QStringLiteral("Finalizar"), QStringLiteral("Continuar(off)"), QStringLiteral("Limpar(off)"),
                           QStringLiteral("Cancelar")}
            << true << QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=9&Situacao=1")};
    }
    void footer()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, sales);
        QFETCH(int, pending);
        QFETCH(QString, caption);
        QFETCH(QString, total);
        QFETCH(QStringList, buttons);
        QFETCH(bool, hint);
        QFETCH(QStringList, requests);
        // Json() is null but Json::array() is not, so the free tables take the second branch with
        // an empty list. Either way the answer has to be in place before openPanel(), which starts
        // the read.
        if (sales.is_null())
            office().script("GET", QStringLiteral("/vendas/venda"),
                            FakeScript{.reply = FakeReply::json(500, Json{{"message", "fora"}})});
        else
            office().state()["vendas"] = sales;
        TableInfosSection *panel = openPanel(table);
        QVERIFY(panel);
        // Added after the panel is open, so the button states checked below also show that the
        // footer follows the list while it is on screen.
        addPending(pending);
        PanelFooter *footer = panel->footer();
        // Until the read ends, the total can be a placeholder and the request list may be
        // incomplete.
        QTRY_VERIFY(!footer->isWaiting());
        QCOMPARE(footer->totalCaption(), caption);
        QCOMPARE(footer->totalText(), total);
        // The fetched column hides the member function of the same name, hence this->.
        QCOMPARE(this->buttons(footer), buttons);
        QCOMPARE(bool(footer->hintRow()), hint);
        QCOMPARE(saleRequests(), requests);
        if (AppActionButton *cancel = footer->button(QStringLiteral("Cancelar")); cancel && table.invoiceType() == 4)
            QCOMPARE(cancel->toolTip(), QStringLiteral("Cancela a Comanda (F12)"));
    }

    void waitingTotal()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003", {{"valorLiquido", 40.0}})});
        // The reply is held back for 300 ms so that the first check finds the read still going.
        // The model is busy but has no invoice, so there is no earlier total to show and the
        // footer must use the placeholder.
        office().script("GET", QStringLiteral("/vendas/venda"),
                        FakeScript{.reply = FakeReply::data(Json::array({sale(33, 5, "003", {{"valorLiquido", 40.0}})})),
                                   .delay = 300ms});
        TableInfosSection *panel = openPanel(place(3, 5, std::nullopt, TableStatus::busy));
        QCOMPARE(panel->footer()->totalText(), QStringLiteral("R$ …"));
        QTRY_COMPARE(panel->footer()->totalText(), money(40));
    }

    void mainKeyLabel_data()
    {
        // Rows that leave the key map empty run with the defaults, F4 to finish and F5 to finish
        // directly, because setKeys() lays the map over them.
        QTest::addColumn<KeyNames>("keys");
        QTest::addColumn<bool>("noDirect");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tip");
        const QString both = QStringLiteral(": confirma e imprime o fechamento · ");
        const QString direct = QStringLiteral(": recebe direto, sem confirmação e sem imprimir");
        QTest::newRow("default keys") << QMap<Keyboard, QString>() << false << false << QStringLiteral("F4/F5")
                                      << QStringLiteral("F4") + both + QStringLiteral("F5") + direct;
        // The key is given as "f4" on purpose: names are compared without regard to case, so the
        // label shrinks from "F4/F5" to a single "F4". The tooltip still explains both actions,
        // each with the key in capitals.
        QTest::newRow("direct key equal to the finish key")
            << QMap<Keyboard, QString>{{Keyboard::directFinish, QStringLiteral("f4")}} << false << false
            << QStringLiteral("F4") << QStringLiteral("F4") + both + QStringLiteral("F4") + direct;
        // With a single action left there is nothing to tell apart, so the tooltip is empty. A
        // closed table gives the same result even though its direct key is still set.
        QTest::newRow("no direct key") << QMap<Keyboard, QString>() << true << false << QStringLiteral("F4") << QString();
        QTest::newRow("closed") << QMap<Keyboard, QString>() << false << true << QStringLiteral("F4") << QString();
    }
    void mainKeyLabel()
    {
        QFETCH(KeyNames, keys);
        QFETCH(bool, noDirect);
        QFETCH(bool, closed);
        QFETCH(QString, label);
        QFETCH(QString, tip);
        // Must come before the label checks and the panel, since the static functions take no keys
        // and work from the global map.
        setKeys(keys, noDirect ? QList<Keyboard>{Keyboard::directFinish} : QList<Keyboard>{});
        QCOMPARE(PanelFooter::mainKeyLabel(closed), label);
        QCOMPARE(PanelFooter::mainToolTip(closed), tip);
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        // The invoice has situacao 1 in both cases, so it is the table's status that makes the
        // footer treat the sale as closed. The button must then show the same label and tooltip as
        // the static functions returned.
        TableInfosSection *panel = openPanel(place(3, 5, invoice(33, 5), closed ? TableStatus::closed : TableStatus::busy));
        AppActionButton *main = panel->footer()->findChild<AppActionButton *>(QStringLiteral("mainButton"));
        QVERIFY(main);
        QCOMPARE(main->shortcut(), label);
        QCOMPARE(main->toolTip(), tip);
    }

    // The Continue/Clear/Cancel row: equal widths, and each button keeps its whole label at
    // every width the panel takes, dropping its icon first and then its key label (which
    // moves to the tooltip) by the room its own content needs.
    void buttonWidths_data()
    {
        // The widths 330 and 410 are each 30 less than the panel widths 360 and 440 used in
        // mainButtonsKeepTheirLabels. With three buttons, 480 keeps everything, 410 loses the
        // icons and 330 loses the key labels as well.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("icons");
        QTest::addColumn<bool>("keyLabels");
        QTest::newRow("one button, 200") << 200 << 1 << true << true;
        QTest::newRow("one button, 100") << 100 << 1 << false << false;
        QTest::newRow("three buttons, 480") << 480 << 3 << true << true;
        QTest::newRow("three buttons, 410 (panel at its widest)") << 410 << 3 << false << true;
        QTest::newRow("three buttons, 330 (panel at its narrowest)") << 330 << 3 << false << false;
    }
    void buttonWidths()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(bool, icons);
        QFETCH(bool, keyLabels);
        // Cancel is first so that a count of 1 gives the row a closed table has, where Cancel
        // stands alone.
        const QList<std::tuple<QString, QString, QString>> real{
            {QStringLiteral("Cancelar"), QStringLiteral("block"), QStringLiteral("F12")},
            {QStringLiteral("Continuar"), QStringLiteral("play_arrow"), QStringLiteral("F2")},
            {QStringLiteral("Limpar"), QStringLiteral("cleaning_services"), QStringLiteral("F3")}};
        std::vector<PanelButtonRow::Entry> entries;
        for (int i = 0; i < count; ++i) {
            const auto &[label, icon, key] = real[i];
            auto *button = new AppActionButton(label);
            button->setCompact(true);
            button->setOutlined(true);
            entries.push_back({button, icon, key});
        }
        PanelButtonRow row(entries);
        row.resize(width, 44);
        row.show();
        // The row decides for all its buttons together: these two flags hold for the whole row,
        // while the loop below checks what each button makes of them.
        QCOMPARE(row.showsIcons(), icons);
        QCOMPARE(row.showsKeyLabels(), keyLabels);
        for (const PanelButtonRow::Entry &entry : row.entries()) {
            AppActionButton *button = entry.button;
            QVERIFY2(!button->isElided(), qPrintable(button->label()));
            // The key label stays stored in the button even when there is no room to draw it;
            // showsBadge() tells whether it is drawn. When it is not, the tooltip takes it over,
            // as in "Cancelar (F12)".
            QCOMPARE(button->shortcut(), entry.keyLabel);
            // The icon goes first: a button with its icon has its key label too.
            QVERIFY(!button->showsIcon() || button->showsBadge());
            if (!button->showsBadge())
                QCOMPARE(button->shownToolTip(), button->label() + QStringLiteral(" (") + entry.keyLabel + QLatin1Char(')'));
        }
    }

    // The Confirm and Main buttons follow the same rule at the panel's narrowest and widest.
    void mainButtonsKeepTheirLabels_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("360") << 360;
        QTest::newRow("440") << 440;
    }
    void mainButtonsKeepTheirLabels()
    {
        QFETCH(int, width);
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        TableInfosSection *panel = openPanel(place(3, 5, invoice(33, 5), TableStatus::busy), false, QSize(width, 820));
        addPending(1);
        for (const QString &name : {QStringLiteral("confirmButton"), QStringLiteral("mainButton"),
                                    QStringLiteral("continueButton"), QStringLiteral("clearButton"),
                                    QStringLiteral("cancelButton")}) {
            auto *button = panel->footer()->findChild<AppActionButton *>(name);
            QVERIFY2(button, qPrintable(name));
            // A button has no useful width until the layout has run, and the elision check would
            // mean nothing before that.
            QTRY_VERIFY(button->width() > 0);
            QVERIFY2(!button->isElided(), qPrintable(name + QLatin1Char(' ') + QString::number(button->width())));
            // Same rule as in buttonWidths, with one more case: a button that has no key label may
            // show its icon alone.
            QVERIFY(!button->showsIcon() || button->showsBadge() || button->shortcut().isEmpty());
        }
    }

    // A closed table's Cancel has the whole row: at 140 wide it shows its icon and key label.
    void closedCancelHasTheWholeRow()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003", {{"situacao", 2}})});
        TableInfosSection *panel = openPanel(place(3, 5, invoice(33, 5, 2), TableStatus::closed));
        auto *row = panel->footer()->findChild<PanelButtonRow *>(QStringLiteral("smallButtons"));
        QVERIFY(row);
        QCOMPARE(row->entries().size(), std::size_t(1));
        // Waits for the layout to give the row its share of the 400-pixel panel; icons and key
        // labels are chosen by that width.
        QTRY_VERIFY(row->width() > 300);
        QVERIFY(row->showsIcons());
        QCOMPARE(row->entries().front().button->shortcut(), QStringLiteral("F12"));
    }

    // ---- pending summary and badge

    void pendingSummary_data()
    {
        // Zero takes the plural, "0 ITENS", and has an empty badge text. One is the only count
        // with the singular in both texts.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << QStringLiteral("PENDENTES · 0 ITENS") << QString();
        QTest::newRow("one") << 1 << QStringLiteral("PENDENTES · 1 ITEM") << QStringLiteral("1 pendente");
        QTest::newRow("two") << 2 << QStringLiteral("PENDENTES · 2 ITENS") << QStringLiteral("2 pendentes");
    }
    void pendingSummary()
    {
        QFETCH(int, count);
        QFETCH(QString, summary);
        QFETCH(QString, badge);
        TableInfosSection *panel = openPanel(place(3, 5, std::nullopt, TableStatus::open));
        addPending(count);
        // Compared without waiting: the caption, the badge and the buttons must have followed the
        // list by the time addProduct() returns.
        QCOMPARE(panel->footer()->pendingCaption(), summary);
        QCOMPARE(panel->pendingBadgeText(), badge);
        QCOMPARE(panel->pendingBadge()->isVisible(), count > 0);
        // The buttons that act on pending items follow the list, whatever their labels say.
        for (const char *name : {"confirmButton", "continueButton", "clearButton"}) {
            auto *button = panel->footer()->findChild<AppActionButton *>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->isEnabled(), count > 0);
        }
    }

    // ---- customer row

    void customerRow_data()
    {
        // Covers how the name is shortened. Up to two words stay as they are; with five, the first
        // three are kept and the last becomes an initial, so "Ana Maria Souza Lima Pereira" gives
        // "Ana Maria Souza P." and "Lima" is dropped. A phone follows after a dot.
        QTest::addColumn<Json>("fields");
        QTest::addColumn<bool>("unregistered");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("default consumer") << Json{{"clienteId", 1}} << false << QStringLiteral("CLIENTE")
                                          << QStringLiteral("CONSUMIDOR FINAL") << false;
        QTest::newRow("five words") << Json{{"clienteId", 8}, {"clienteNome", "Ana Maria Souza Lima Pereira"}} << false
                                    << QStringLiteral("CLIENTE") << QStringLiteral("Ana Maria Souza P.") << true;
        QTest::newRow("one word") << Json{{"clienteId", 8}, {"clienteNome", "Ana"}} << false << QStringLiteral("CLIENTE")
                                  << QStringLiteral("Ana") << true;
        QTest::newRow("two words") << Json{{"clienteId", 8}, {"clienteNome", "Ana Maria"}} << false
                                   << QStringLiteral("CLIENTE") << QStringLiteral("Ana Maria") << true;
        QTest::newRow("with a phone") << Json{{"clienteId", 8}, {"clienteNome", "Ana"}, {"entregaTelefoneCliente", "11999"}}
                                      << false << QStringLiteral("CLIENTE") << QStringLiteral("Ana · 11999") << true;
        // Has clienteId 1 like the default consumer, yet the typed name is shown and highlighted,
        // because the unregistered flag decides here and not the id.
        QTest::newRow("unregistered") << Json{{"clienteId", 1}, {"clienteNome", "Joana"}} << true
                                      << QStringLiteral("CLIENTE SEM CADASTRO") << QStringLiteral("Joana") << true;
    }
    void customerRow()
    {
        QFETCH(Json, fields);
        QFETCH(bool, unregistered);
        QFETCH(QString, caption);
        QFETCH(QString, line);
        QFETCH(bool, highlighted);
        Json record = sale(33, 5, "003", fields);
        record["clienteSemCadastro"] = unregistered;
        // The model is parsed from a record, so the row is tested on fields as they come from the
        // back office. No sale is stored there in this test: the row is judged on the model alone,
        // right after opening.
        const Orcamento read = Orcamento::fromJson(record);
        const TableModel table = place(3, 5, read, TableStatus::busy);
        generalInvoiceNotifier().updateTable(table);
        TableInfosSection *panel = openPanel(table);
        CustomerRow *row = panel->customerRow();
        QCOMPARE(row->caption(), caption);
        QCOMPARE(row->nameLine(), line);
        QCOMPARE(row->highlighted(), highlighted);
        QVERIFY(row->chip());
        QCOMPARE(row->chip()->isSelected(), unregistered);
        QVERIFY(row->hasChevron());
    }

    // ---- observation

    void observationOnAClosedSale()
    {
        const TableModel table = place(3, 5, invoice(33, 5, 2), TableStatus::closed);
        TableInfosSection *panel = openPanel(table);
        panel->observationRow()->tap();
        // Waiting for the notice first gives the next check its worth: by then the tap has been
        // handled, so a dialog would have had its chance to open.
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("Orçamento fechado")});
        QVERIFY(!topDialog());
    }

    void observationOfAFreeTableIsCached()
    {
        TableInfosSection *panel = openPanel(place(3, 5, std::nullopt, TableStatus::open));
        QCOMPARE(panel->observationRow()->text(), QStringLiteral("Adicionar observação ao pedido"));
        panel->observationRow()->tap();
        answerObservation(QStringLiteral("sem cebola"));
        // With no sale to write to, the text is kept in the notifier's cache and nothing is sent
        // to the back office.
        QTRY_COMPARE(generalInvoiceNotifier().cachedObs(), std::optional<QString>(QStringLiteral("sem cebola")));
        QCOMPARE(saleRequests(), QStringList());
        QTRY_COMPARE(m_panel->observationRow()->text(), QStringLiteral("sem cebola"));
    }

    void observationOfABusySaleIsSaved()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        const TableModel table = place(3, 5, invoice(33, 5), TableStatus::busy);
        generalInvoiceNotifier().updateTable(table);
        TableInfosSection *panel = openPanel(table);
        // The read started by opening has to finish before the log is cleared, or its GET could
        // land among the requests of the save.
        QTRY_VERIFY(!panel->footer()->isWaiting());
        office().clearRequests();
        panel->observationRow()->tap();
        answerObservation(QStringLiteral("entregar na mesa 2"));
        QTRY_COMPARE(generalInvoiceNotifier().table()->invoice()->observacoes,
                     std::optional<QString>(QStringLiteral("entregar na mesa 2")));
        const QStringList sent = saleRequests();
        // Saving reads the sale by id and then writes it, so the GET must come before the PUT.
        // indexOf gives -1 for an absent line, which the check refuses for both: read must be at
        // least 0 and put greater than read.
        const int read = sent.indexOf(QStringLiteral("GET /vendas/venda/33"));
        const int put = sent.indexOf(QStringLiteral("PUT /vendas/venda/33"));
        QVERIFY2(read >= 0 && put > read, qPrintable(sent.join(QLatin1String(", "))));
        const Json body = office().requestsTo("PUT", QStringLiteral("/vendas/venda/33")).first().json();
        QCOMPARE(QString::fromStdString(body.value("observacoes", std::string())), QStringLiteral("entregar na mesa 2"));
    }

    // The dialog opens with the observation selected in its field, and the keys typed go
    // there: real key presses replace it, and Enter saves what was typed.
    void observationTypedIntoTheField()
    {
        // The old text is in both the stored record and the model on screen, so the dialog opens
        // with something to replace.
        office().state()["vendas"] = Json::array({sale(33, 5, "003", {{"observacoes", "antiga"}})});
        Orcamento onScreen = invoice(33, 5);
        onScreen.observacoes = QStringLiteral("antiga");
        const TableModel table = place(3, 5, onScreen, TableStatus::busy);
        generalInvoiceNotifier().updateTable(table);
        TableInfosSection *panel = openPanel(table);
        QTRY_VERIFY(!panel->footer()->isWaiting());
        office().clearRequests();
        panel->observationRow()->tap();
        QTRY_VERIFY(topDialog());
        auto *field = topDialog()->findChild<AppTextfieldAtom *>(QStringLiteral("observationField"));
        QVERIFY(field);
        // The keys below go to whichever widget has focus, so the test waits until that is the
        // field's editor.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field->editor()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sem gelo"));
        // Had the old text not been selected, typing would have added to it and left "antiga" in
        // the field.
        QCOMPARE(field->text(), QStringLiteral("sem gelo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!topDialog());
        QTRY_COMPARE(office().requestsTo("PUT", QStringLiteral("/vendas/venda/33")).size(), 1);
        const Json body = office().requestsTo("PUT", QStringLiteral("/vendas/venda/33")).first().json();
        QCOMPARE(QString::fromStdString(body.value("observacoes", std::string())), QStringLiteral("sem gelo"));
    }

    // ---- unregistered customer

    void toggleUnregistered_data()
    {
        // Closing and closed are refused with the same notice, although the invoice's own situacao
        // is 1 in both rows.
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("closing") << TableStatus::closing << QStringLiteral("Edição bloqueada / Este orçamento não está em andamento.");
        QTest::newRow("closed") << TableStatus::closed << QStringLiteral("Edição bloqueada / Este orçamento não está em andamento.");
    }
    void toggleUnregistered()
    {
        QFETCH(TableStatus, status);
        QFETCH(QString, notice);
        TableInfosSection *panel = openPanel(place(3, 5, invoice(33, 5), status));
        office().clearRequests();
        test::waitFor(panel->toggleRegistredCustomer());
        QTRY_COMPARE(notices(), QStringList{notice});
        // Only writes are ruled out. The read from opening the panel is not waited for in this
        // test, so a GET may still arrive after the log was cleared.
        QVERIFY(saleRequests().filter(QStringLiteral("PUT")).isEmpty());
    }

    void toggleUnregisteredOnAFreeTable()
    {
        TableInfosSection *panel = openPanel(place(3, 5, std::nullopt, TableStatus::open));
        QVERIFY(panel->customerRow()->chip());
        QTest::mouseClick(panel->customerRow()->chip(), Qt::LeftButton);
        QTRY_COMPARE(generalInvoiceNotifier().cachedNoRegistredCustomer(), std::optional<bool>(true));
        // The caption is awaited before the second click, so that the click lands on a chip
        // already showing the new mode. Switching back must store an explicit false and not empty
        // the cached value.
        QTRY_COMPARE(m_panel->customerRow()->caption(), QStringLiteral("CLIENTE SEM CADASTRO"));
        QTest::mouseClick(m_panel->customerRow()->chip(), Qt::LeftButton);
        QTRY_COMPARE(generalInvoiceNotifier().cachedNoRegistredCustomer(), std::optional<bool>(false));
        QCOMPARE(saleRequests(), QStringList());
    }

    void toggleUnregisteredOnABusySale()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        const TableModel table = place(3, 5, invoice(33, 5), TableStatus::busy);
        generalInvoiceNotifier().updateTable(table);
        TableInfosSection *panel = openPanel(table);
        QTRY_VERIFY(!panel->footer()->isWaiting());
        // Waiting for the returned result covers the whole save, so the PUT and the notifier's new
        // value are checked at once, without retries.
        test::waitFor(panel->toggleRegistredCustomer());
        const QList<FakeRequest> puts = office().requestsTo("PUT", QStringLiteral("/vendas/venda/33"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().value("clienteSemCadastro", false), true);
        QCOMPARE(generalInvoiceNotifier().table()->invoice()->clienteSemCadastro, std::optional<bool>(true));
    }

    // ---- tabs

    void choosingCurrentSettlesFirst()
    {
        TableInfosSection *panel = openPanel(place(3, 5, std::nullopt, TableStatus::open));
        QVERIFY(!invoiceProductNotifier().isPendingTab());
        // The spy is set up before the click so that it counts the whole switch: the notifier may
        // report one change, at the end, and none when the animation starts.
        QSignalSpy changes(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed);
        AppTextSwitcherAtom *tabs = panel->tabSwitch();
        QVERIFY(tabs);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(true).center().toPoint());
        // The controller moves to index 1 at once, while the shared notifier still reports the old
        // tab until the animation is over.
        QCOMPARE(panel->tabController()->index(), 1);
        QVERIFY(panel->tabController()->indexIsChanging());
        QVERIFY(!invoiceProductNotifier().isPendingTab());
        QTRY_VERIFY(invoiceProductNotifier().isPendingTab());
        QCOMPARE(changes.size(), 1);
    }

    // ---- the history view

    void historyView()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003", {{"situacao", 2}, {"valorLiquido", 80.0}})});
        // The second argument opens the panel as history: a single tab, no switch, badge, chip or
        // chevron, and an observation that can be read but not edited.
        TableInfosSection *panel = openPanel(place(3, 5, invoice(33, 5, 2), TableStatus::closed), true);
        QCOMPARE(panel->tabController()->length(), 1);
        QVERIFY(!panel->tabSwitch());
        QVERIFY(!panel->pendingBadge());
        QVERIFY(!panel->customerRow()->chip());
        QVERIFY(!panel->customerRow()->hasChevron());
        QCOMPARE(panel->observationRow()->text(), QStringLiteral("Sem observações"));
        QVERIFY(!panel->observationRow()->isEditable());
        // 80 is the back office's value and 33.5 the model's, so the history view reads the sale
        // again too, with the same lookup by id as a closed table.
        QTRY_COMPARE(panel->footer()->totalText(), money(80));
        QCOMPARE(buttons(panel->footer()), QStringList());
        QVERIFY(!panel->footer()->hintRow());
        QCOMPARE(saleRequests(), QStringList{QStringLiteral("GET /vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=3&id=33")});
    }
};

// Supplies main() with a QApplication. The generated .moc is included after it because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestTableInfosSection)
#include "tst_table_infos_section.moc"
