// Ending and undoing work on a sale against the fake back office, with authorisations given
// through the supervisor prompt: closing a table and handing it to checkout (with the
// recovery of a doubtful closing request), cancelling, reopening, leaving the screen and
// the guard that shows what the guarded actions could not do.

#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/core/values/table_status.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/checkout/finish_invoice.h"
#include "app/modules/checkout/paid_section.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/shared/authorization/authorization_prompt.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/json_text.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// The data tables carry these types as columns, and QTest passes each cell through Qt's meta-type
// system. The macro has to stand at global scope, so these lines stay outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(vorda::TableModel)
Q_DECLARE_METATYPE(vorda::fakes::FakeReply)

namespace {

using test::Finished;
using test::track;

// A sale of company 1 as the back office keeps it.
Json storedSale(qint64 id, int type, const char *numeroMesa, Json extra = Json::object())
{
    Json sale = test::openSaleOfType(type, id, Json(numeroMesa));
    // The default net value goes in before the extras are copied, so a row can replace it: the
    // "net value 0" row passes valorLiquido 0.0 and gets a sale of 0.0 instead of 30.0.
    sale["valorLiquido"] = 30.0;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        sale[it.key()] = it.value();
    return sale;
}

// A place as the screen holds it.
TableModel place(int number, int type, std::optional<qint64> saleId, TableStatus status, qint64 situacao = 1,
                 qint64 bloqueio = 1)
{
    // Without a sale id the place has no sale at all. An id of 0 is different: it yields a sale
    // whose id is 0, which the reopening rows use as a case of its own. No net value or total is
    // set here, so an amount seen later on a table has come from the back office's copy.
    std::optional<Orcamento> sale;
    if (saleId)
        sale = Orcamento{.id = *saleId, .situacao = situacao, .tipoPedido = type, .situacaoBloqueio = bloqueio};
    return TableModel(sale, status, number, type);
}

using test::jsonText;

// Turns a table into one short text that the rows can compare: number, '#', sale id, status name
// and, when there is a sale, 'b' with its situacaoBloqueio. place(7, 5, 72, TableStatus::busy)
// reads "7#72 busy b1". No table at all reads "-", and a table without a sale shows '-' after the
// '#' and has no 'b' part.
QString describe(const std::optional<TableModel> &table)
{
    if (!table)
        return QStringLiteral("-");
    // The status name is looked up by the enum's numeric value, so the name list has to keep the
    // order of the enum. A sale without an id shows as -1, which keeps it apart from a sale with
    // id 0.
    QString text = QString::number(table->number()) + QLatin1Char('#')
        + (table->invoice() ? QString::number(table->invoice()->id.value_or(-1)) : QStringLiteral("-")) + QLatin1Char(' ')
        + QString::fromLatin1(EnumNames<TableStatus>::members[int(table->status())].data());
    if (table->invoice())
        text += QStringLiteral(" b") + QString::number(table->invoice()->situacaoBloqueio.value_or(0));
    return text;
}

} // namespace

// Each row runs between init() and cleanup() with its own station, window and sale page. A test
// prepares the fake office's state and hands a flow to run(), which answers the ordinary dialogs
// in the order given, while answerPrompt() deals with the supervisor prompt on its own whenever
// the routes change. What happened gathers in m_dialogs, m_prompts and m_checkout, and the test
// compares these with the notices on show and the requests the office received.
class TestClosing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;
    // A guarded pointer, because the flows under test may close the page and its widget may be
    // deleted with it. It then reads as null, and screenIsOpen() relies on that.
    QPointer<QWidget> m_screen;
    // What the supervisor prompt asked (its subtitle) and whether it is granted.
    QStringList m_prompts;
    // Read at the moment a prompt appears, so a row has to set it before it starts the flow.
    bool m_grant = true;
    // The prompt that already got its answer. As a guarded pointer it clears itself when the route
    // is deleted, so a later prompt that happens to get the same address is not taken for the
    // answered one.
    QPointer<Route> m_answeredPrompt;
    // What checkout received.
    QStringList m_checkout;
    // What each answered dialog showed.
    QStringList m_dialogs;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    AppDialogShell *topDialog() const
    {
        return test::topDialog(m_window.navigator);
    }
    // Gives an empty text while no dialog is open, so answer() can poll it while the flow is still
    // on its way to the next dialog.
    QString topTitle() const
    {
        AppDialogShell *shell = topDialog();
        return shell ? shell->header()->titleText()->text() : QString();
    }

    // "title (subtitle): message [buttons] {PaidSection}"
    static QString describeDialog(AppDialogShell *shell)
    {
        QString text = shell->header()->titleText()->text();
        if (AppTextAtom *subtitle = shell->header()->subtitleText(); subtitle && !subtitle->text().isEmpty())
            text += QStringLiteral(" (") + subtitle->text() + QLatin1Char(')');
        // Only labels with one of these two object names count as the message. Other themed texts
        // in the dialog are left out, so a change of these names would silently drop the message
        // from the description.
        for (ThemedText *message : shell->findChildren<ThemedText *>()) {
            if (message->objectName() == QLatin1String("confirmationMessage")
                || message->objectName() == QLatin1String("errorDialogMessage"))
                text += QStringLiteral(": ") + message->text();
        }
        // Labels are listed in the order the buttons are found among the dialog's children, and
        // the expected texts such as "[Cancelar,Fechar]" depend on that order. A dialog with no
        // such button gets no bracket part, as with the payment history.
        QStringList buttons;
        for (detail::DialogButton *button : shell->findChildren<detail::DialogButton *>())
            buttons << button->label();
        if (!buttons.isEmpty())
            text += QStringLiteral(" [") + buttons.join(QLatin1Char(',')) + QLatin1Char(']');
        if (shell->findChild<PaidSection *>())
            text += QStringLiteral(" {PaidSection}");
        return text;
    }

    // Waits for the dialog "title", notes what it shows and answers it: a button's label,
    // or "Esc".
    bool answer(const QString &step)
    {
        // A step is split at its first '>': "Fechar Mesa?>Fechar" gives the title "Fechar Mesa?"
        // and the choice "Fechar". A title that itself contains '>' could not be written this way.
        const QString title = step.section(QLatin1Char('>'), 0, 0);
        const QString choice = step.section(QLatin1Char('>'), 1);
        // qWaitFor keeps the event loop running, which is what lets the flow advance to its next
        // dialog. A different dialog on top does not end the wait early: it runs for the full ten
        // seconds and then fails with the title that was found instead.
        if (!QTest::qWaitFor([&] { return topTitle() == title; }, 10000)) {
            qWarning() << "no dialog" << title << "on top; top is" << topTitle();
            return false;
        }
        // The description is taken before the answer is given, because the answer may close the
        // dialog and delete its widgets.
        AppDialogShell *shell = topDialog();
        m_dialogs << describeDialog(shell);
        // The key goes to the window and not to a widget of the dialog, so it takes the route a
        // real key press takes. This is why init() insists on an active window.
        if (choice == QLatin1String("Esc")) {
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
            return true;
        }
        for (detail::DialogButton *button : shell->findChildren<detail::DialogButton *>()) {
            if (button->label() == choice) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        qWarning() << "no button" << choice << "in" << m_dialogs.last();
        return false;
    }

    // The supervisor prompt answers itself: the supervisor types his identification and a
    // reason, or cancels.
    void answerPrompt()
    {
        // The call arrives through a queued timer, so it can come after cleanup() has emptied
        // m_window. There is no navigator then and nothing to answer.
        if (!m_window.navigator)
            return;
        Route *route = m_window.navigator->topRoute();
        AppDialogShell *shell = topDialog();
        // The permission fields are what tells a supervisor prompt from other dialogs. A dialog
        // without them is left alone here and waits for a step in answer().
        PermissionFields *fields = shell ? shell->findChild<PermissionFields *>() : nullptr;
        // The routes may change more than once while the same prompt is on top, for instance when
        // it is popped or something opens above it. Comparing routes makes sure that each prompt
        // is noted and answered a single time.
        if (!fields || route == m_answeredPrompt)
            return;
        // Marked before the prompt is answered, since popping it or pressing its button can change
        // the routes and bring on another call.
        m_answeredPrompt = route;
        m_prompts << shell->header()->subtitleText()->text();
        // A refusal is made by popping the prompt, as if the supervisor had dismissed it. The
        // subtitle has been noted by then, so a refused prompt still shows up in m_prompts.
        if (!m_grant) {
            m_window.navigator->maybePop();
            return;
        }
        fields->identificationEdit()->setText(QStringLiteral("9876"));
        fields->reasonEdit()->setText(QStringLiteral("liberado pelo gerente"));
        // Found by object name, so the wording on the button can change without stopping the
        // automatic answer. Both fields are filled before the click, because the click submits
        // them as they stand.
        auto *authorize = shell->findChild<AppDialogPrimaryButton *>(QStringLiteral("authorizeButton"));
        QTest::mouseClick(authorize, Qt::LeftButton);
    }

    // Runs a flow to its end, answering its dialogs in order.
    bool run(QCoro::Task<void> flow, const QStringList &answers = {})
    {
        // Shared with the tracker because run() can return early when a step fails, while the flow
        // is still waiting on a dialog. The flag then has to outlive this function's locals.
        auto finished = std::make_shared<Finished>();
        // QCoro tasks start as soon as they are called, so the flow has already run up to its
        // first wait when it gets here. Rights, settings, stored sales and m_grant therefore have
        // to be in place before the caller writes run(...).
        auto runner = track(std::move(flow), finished);
        for (const QString &step : answers) {
            if (!answer(step))
                return false;
        }
        // A dialog the row did not foresee keeps the flow waiting, so it ends up here as a timeout
        // and the warning describes that dialog. Together with the failures in answer() this means
        // a true result stands for every step answered and the flow finished.
        if (!QTest::qWaitFor([&] { return finished->done; }, 15000)) {
            qWarning() << "flow did not end; top dialog:" << (topDialog() ? describeDialog(topDialog()) : QString());
            return false;
        }
        return true;
    }

    // "title / message" of each notice on show.
    QStringList notices() const
    {
        return test::noticeTexts(m_window.navigator);
    }

    // Every request that writes, with its query (where the supervisor's tokens ride).
    QStringList writes() const
    {
        // Each entry reads like "DELETE /vendas/venda/72?Tokens=lib-LIBEXCORCAMENTO-1", and the
        // '?' is left out when there is no query. Reads are skipped, and so is the check of the
        // supervisor's identification, which changes no sale and would otherwise have to be listed
        // in the rows where the prompt is granted.
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.method == "GET" || request.path == QLatin1String("/sistema/permissao/validarIdentificacao"))
                continue;
            out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path
                    + (request.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + QString::fromLatin1(request.rawQuery));
        }
        return out;
    }

    // Returns a pointer into the office's live list, or null when no sale has that id. Adding to
    // the list can move its entries, so the pointer should be used at once and not kept across a
    // push_back. An entry without an "id" compares as null and does not match.
    Json *sale(qint64 id)
    {
        for (Json &entry : office().state()["vendas"]) {
            if (entry.value("id", Json()) == id)
                return &entry;
        }
        return nullptr;
    }

    // The operator's own group (3) loses or keeps the right.
    void setOwnRight(const char *code, bool granted)
    {
        // A reference into the office's state: the assignment at the end changes what the office
        // answers from then on. The list is rebuilt in a copy because entries cannot be dropped
        // from it while the loop walks over it.
        Json &rights = office().state()["backoffice"]["permissoes"]["3"];
        Json kept = Json::array();
        for (const Json &right : rights) {
            // An existing entry for the code is dropped in both cases, so granting a right the
            // group already has leaves one entry and not two, and withdrawing a right that is
            // absent changes nothing.
            if (right.value("objeto", Json()) != code)
                kept.push_back(right);
        }
        if (granted)
            kept.push_back(Json{{"grupoUsuarioId", 3}, {"tipo", "R"}, {"objeto", code}, {"liberar", true}, {"confirmar", false}});
        rights = kept;
    }

    // The ids start at 100 and go up by one, so a count of 2 adds the products 100 and 101, two
    // separate items with quantity 1. A count of 0 leaves the list as it is.
    void addPending(int count)
    {
        for (int i = 0; i < count; ++i)
            localProducts().addProduct(Produto{.id = 100 + i}, 1.0);
    }

    // The widget alone is not enough evidence: it may live on for a moment after its route has
    // been popped. The page counts as open only while its route still belongs to a navigator.
    bool screenIsOpen() const { return m_screen && Route::of(m_screen) && Route::of(m_screen)->navigator(); }

private Q_SLOTS:
    // Qt Test runs this once before the first test. A failed check here stops the run, so no test
    // goes on without the look the dialogs are built with.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        AccessRepository::installServerAuthorizer();
    }

    // Qt Test calls this before each data row, so no row sees sales, prompts or pages of the row
    // before. The steps build on one another: the station first, then the window, then the sale
    // page, and the request log is emptied at the very end.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        // The seller's id is fixed so that the request of the counter sale can be compared word
        // for word: counterClosingConfirmsTheSale() expects "vendedorId":10 in its body.
        test::waitFor(Memory1::write(Keys::employeeId, Json(10)));
        office().state()["vendas"] = Json::array();
        office().state()["notasFiscais"] = Json::array();
        m_prompts.clear();
        m_grant = true;
        m_checkout.clear();
        m_dialogs.clear();
        // Stands in for the real checkout: it notes the table it was given and ends at once, so a
        // flow that reaches checkout can finish without anybody paying. It captures this object
        // and is therefore taken out again in cleanup().
        setCheckoutStep([this](TableModel table, RunContext) -> QCoro::Task<void> {
            m_checkout << describe(table);
            co_return;
        });

        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); }}},
                                             QSize(1280, 820));
        // Key presses such as Esc only reach the dialogs as they would in use when the window is
        // active, so a window that cannot be activated fails the row here and not later with a
        // confusing timeout.
        QVERIFY(test::activateWindow(m_window));
        // The sale screen stands for itself: a page over the home shell.
        [[maybe_unused]] auto screen = m_window.navigator->push(Route::page(QStringLiteral("sale"), [this] {
            auto *widget = new QLabel(QStringLiteral("sale screen"));
            m_screen = widget;
            return widget;
        }));
        // The push has to have built the page by now, since the cancelling and leaving tests hand
        // m_screen to their flows and judge by it whether the screen was closed.
        QVERIFY(m_screen);
        // The answer is put off to the next turn of the event loop, so the prompt is not filled in
        // or popped while the navigator is still busy with the change it is reporting. The
        // connection belongs to this navigator and goes away with it, so the rows do not pile up
        // handlers.
        connect(m_window.navigator, &NavigatorState::routesChanged, this,
                [this] { QTimer::singleShot(0, this, &TestClosing::answerPrompt); });
        // Signing in talks to the office as well. Without this line the tests that expect no
        // request at all would count that traffic.
        office().clearRequests();
    }

    // Runs after each row, also after a failed one. The window goes before the station, so nothing
    // on the screen is left that could still call an office that no longer exists. The product
    // list and the current table are reached through global accessors and would carry over to the
    // next row if they were not emptied here.
    void cleanup()
    {
        setCheckoutStep({});
        m_window = {};
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        test::waitFor(Memory1::remove(Keys::currentFastCashId));
        // An absent setting is a case of its own and makes the flow ask. If a false stayed behind
        // from an earlier row, the next one would close without its question.
        test::waitFor(Memory1::remove(Keys::confirmCloseInvoice));
        m_station.reset();
    }

    // ---- close and receive ----

    void closeAndReceive_data()
    {
        // Each row pairs the table the screen holds with the sale the office holds. The two are
        // set apart on purpose, because a screen can be out of date, and some rows show which of
        // the two decides.
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("stored");        // the sale the back office holds; null: none
        QTest::addColumn<bool>("direct");        // ignoreConfirmation (F5)
        QTest::addColumn<Json>("confirmSetting"); // Keys.confirmCloseInvoice; null: absent
        QTest::addColumn<bool>("ownRight");      // the operator's own "FATVENDA"
        QTest::addColumn<bool>("grant");         // the supervisor's answer
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("shown");  // notices
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("checkout");

        const Json sale72 = storedSale(72, 5, "007");
        const TableModel busy7 = place(7, 5, 72, TableStatus::busy);
        const QString close7 = QStringLiteral("POST /mobile/7/solicitarFechamento");
        const QString askMesa = QStringLiteral("Fechar Mesa?: A Mesa não aceitará mais produtos após o fechamento. "
                                               "[Cancelar,Fechar]");
        const QStringList closed7{QStringLiteral("7#72 closing b2")};
        const QStringList none;

        // The operator lacks the right here although a supervisor would grant it. A permission
        // check would therefore leave an entry in the prompts, and the empty list shows that the
        // free table is dealt with before any check.
        QTest::newRow("free table: a notice, no permission asked")
            << place(7, 5, std::nullopt, TableStatus::open) << Json() << false << Json() << false << true << none << none
            << QStringList{QStringLiteral("Mesa aberta / Mesa está vazia(o) e não pode ser fechada(o)")} << none
            << none << none;
        // The right is withheld again to show that looking at the payments of a billed sale needs
        // none. Closing the dialog ends the flow: nothing is sent and checkout is not called.
        QTest::newRow("billed sale: its payments, without the right")
            << place(7, 5, 72, TableStatus::closed, 2) << Json() << false << Json() << false << true
            << QStringList{QStringLiteral("Histórico de pagamentos>Esc")}
            << QStringList{QStringLiteral("Histórico de pagamentos (Venda 72) {PaidSection}")} << none << none << none
            << none;
        QTest::newRow("situacao 6 is billed too")
            << place(7, 5, 72, TableStatus::closed, 6) << Json() << false << Json() << false << true
            << QStringList{QStringLiteral("Histórico de pagamentos>Esc")}
            << QStringList{QStringLiteral("Histórico de pagamentos (Venda 72) {PaidSection}")} << none << none << none
            << none;
        QTest::newRow("busy, setting absent: asks, closes, checkout")
            << busy7 << sale72 << false << Json() << true << true << QStringList{QStringLiteral("Fechar Mesa?>Fechar")}
            << QStringList{askMesa} << none << none << QStringList{close7} << closed7;
        // One prompt covers the whole way. The token the supervisor's release yields travels in
        // the query of the closing request, and the single entry in the prompts shows that the
        // step to checkout does not ask a second time.
        QTest::newRow("supervisor's FATVENDA rides on the closing; checkout asks nothing again")
            << busy7 << sale72 << false << Json() << false << true << QStringList{QStringLiteral("Fechar Mesa?>Fechar")}
            << QStringList{askMesa} << none << QStringList{QStringLiteral("Receber orçamento 72")}
            << QStringList{close7 + QStringLiteral("?Tokens=lib-FATVENDA-1")} << closed7;
        // The permission comes before the question, so a refusal leaves no dialog behind, only the
        // noted prompt.
        QTest::newRow("supervisor refuses: nothing at all")
            << busy7 << sale72 << false << Json() << false << false << none << none << none
            << QStringList{QStringLiteral("Receber orçamento 72")} << none << none;
        QTest::newRow("question declined")
            << busy7 << sale72 << false << Json() << true << true << QStringList{QStringLiteral("Fechar Mesa?>Cancelar")}
            << QStringList{askMesa} << none << none << none << none;
        // A stored false is not the same as no setting: with false the question is skipped, while
        // the row without a setting above does ask.
        QTest::newRow("setting false: closes without asking")
            << busy7 << sale72 << false << Json(false) << true << true << none << none << none << none
            << QStringList{close7} << closed7;
        // The direct way does not close the table. Checkout gets it unchanged, still busy with b1,
        // and no request that writes is sent.
        QTest::newRow("F5: straight to checkout")
            << busy7 << sale72 << true << Json() << true << true << none << none << none << none << none
            << QStringList{QStringLiteral("7#72 busy b1")};
        // The sixth argument puts the screen's copy at situacaoBloqueio 2, matching the stored
        // sale. The closing has been requested already, so there is neither a question nor a
        // second request.
        QTest::newRow("already closing: straight to checkout")
            << place(7, 5, 72, TableStatus::closing, 1, 2) << storedSale(72, 5, "007", Json{{"situacaoBloqueio", 2}})
            << false << Json() << true << true << none << none << none << none << none
            << QStringList{QStringLiteral("7#72 closing b2")};
        // The screen's copy is the same as in the rows that do close, so the refusal can only come
        // from the stored value of 0.0. It also comes before the question, as no dialog is noted.
        QTest::newRow("net value 0: the error notice only")
            << busy7 << storedSale(72, 5, "007", Json{{"valorLiquido", 0.0}}) << false << Json() << true << true << none
            << none << QStringList{QStringLiteral("Erro / O valor líquido deve ser maior que 0")} << none << none << none;
        // Type 4 changes the wording from Mesa to Comanda. The address uses the number of the
        // card, 12, and not the sale id 81.
        QTest::newRow("a card reads Fechar Comanda?")
            << place(12, 4, 81, TableStatus::busy) << storedSale(81, 4, "012") << false << Json() << true << true
            << QStringList{QStringLiteral("Fechar Comanda?>Fechar")}
            << QStringList{QStringLiteral("Fechar Comanda?: A Comanda não aceitará mais produtos após o fechamento. "
                                          "[Cancelar,Fechar]")}
            << none << none << QStringList{QStringLiteral("POST /mobile/12/solicitarFechamento")}
            << QStringList{QStringLiteral("12#81 closing b2")};
    }

    void closeAndReceive()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, stored);
        QFETCH(bool, direct);
        QFETCH(Json, confirmSetting);
        QFETCH(bool, ownRight);
        QFETCH(bool, grant);
        QFETCH(QStringList, answers);

        if (!stored.is_null())
            office().state()["vendas"].push_back(stored);
        if (!confirmSetting.is_null())
            test::waitFor(Memory1::write(Keys::confirmCloseInvoice, confirmSetting));
        // The cashier is already signed in when the right changes, so the rows count on the right
        // being looked up at the office when the flow needs it and not remembered from the
        // sign-in.
        setOwnRight("FATVENDA", ownRight);
        m_grant = grant;

        QVERIFY(run(InvoiceController::finishConfirmation(table, direct), answers));

        QTEST(m_dialogs, "dialogs");
        QTEST(notices(), "shown");
        QTEST(m_prompts, "prompts");
        QTEST(writes(), "sent");
        QTEST(m_checkout, "checkout");
        QVERIFY(!topDialog());
        // Stricter than the comparison of writes above, which leaves out reads: for a free table
        // the flow may not even ask the office for anything.
        if (table.status() == TableStatus::open)
            QCOMPARE(office().requests().size(), 0);
    }

    // The counter sale is closed by confirming it, with the seller and the default plan.
    void counterClosingConfirmsTheSale()
    {
        // Type 2 is closed through the address of the sale, by its id, and not through /mobile/
        // with a table number as the other types are.
        office().state()["vendas"].push_back(storedSale(80, 2, "080"));
        setOwnRight("FATVENDA", true);

        QVERIFY(run(InvoiceController::finishConfirmation(place(80, 2, 80, TableStatus::busy)),
                    {QStringLiteral("Fechar Balcão?>Fechar")}));

        const QList<FakeRequest> confirmed = office().requestsTo("POST", QStringLiteral("/vendas/venda/80/confirmar"));
        QCOMPARE(confirmed.size(), 1);
        // The whole body is compared as text, so a missing field, an extra one or a different
        // order of the fields fails the test.
        QCOMPARE(QString::fromStdString(confirmed[0].json().dump()),
                 QStringLiteral(R"({"orcamentoId":80,"vendedorId":10,"empresaId":1,"planoPagamentoId":1,"tituloId":1})"));
        QCOMPARE(m_checkout, QStringList{QStringLiteral("80#80 closing b2")});
        // The current table has to show the same state that checkout was given. Otherwise the sale
        // screen would still offer the sale as busy once checkout returns.
        QCOMPARE(describe(generalInvoiceNotifier().table()), QStringLiteral("80#80 closing b2"));
    }

    // ---- a doubtful closing request ----

    void closingRecovery_data()
    {
        // The mode decides whether the office really blocks the sale, and the reply decides what
        // the station hears about it. Setting them apart gives the doubtful cases, where the
        // request worked although the answer says otherwise or does not arrive. The mode is
        // carried as a plain number, because its enum is not declared as a meta-type above, and is
        // turned back when the script is set.
        QTest::addColumn<int>("mode");          // FakeScript::Mode of the closing request
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("rereadFails");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("checkout");

        const auto message = [](int status, const char *text) { return FakeReply::json(status, Json{{"message", text}}); };
        const int applyThenReply = int(FakeScript::Mode::applyThenReply);
        const int reply = int(FakeScript::Mode::reply);
        const int applyThenDrop = int(FakeScript::Mode::applyThenDrop);
        const QStringList closed{QStringLiteral("7#72 closing b2")};
        const QStringList warned{QStringLiteral("Mesa fechada. Não foi possível imprimir a pré-conta. / "
                                                "O recebimento pode continuar. Reimprima a pré-conta se necessário.")};
        // A "show-" text is shown under the error dialog's own title, whatever the wrapper's.
        const QString failedTitle = QStringLiteral("Operação inválida");

        // The answer reports a failure, but the sale is found blocked afterwards, so the flow goes
        // on as if the request had succeeded. No warning is due, since the text says nothing about
        // printing.
        QTest::newRow("503 after the block: checkout, no warning")
            << applyThenReply << message(503, "Serviço indisponível") << false << QStringList{} << QStringList{} << closed;
        // The known phrase stands in capitals in the middle of a longer text, so the match may
        // depend neither on case nor on position. The block took effect and only the print failed,
        // which earns a warning instead of an error.
        QTest::newRow("print error in any case, blocked: warning, checkout")
            << applyThenReply << message(400, "Falha: ERRO NA IMPRESSÃO da pré-conta") << false << QStringList{}
            << warned << closed;
        QTest::newRow("closing not configured, blocked: warning, checkout")
            << applyThenReply << message(400, "Fechamento não configurado para a impressora") << false << QStringList{}
            << warned << closed;
        // Nearly the same text as above, but the office did not block the sale. The state of the
        // sale decides and not the wording, so the operator gets the error and checkout is not
        // reached.
        QTest::newRow("print error, not blocked: the error")
            << reply << message(400, "Erro na impressão da pré-conta") << false
            << QStringList{failedTitle + QStringLiteral(": Erro na impressão da pré-conta")} << QStringList{}
            << QStringList{};
        QTest::newRow("400 snack- text: the error without its prefix")
            << reply << message(400, "snack-Mesa com pagamento pendente") << false
            << QStringList{failedTitle + QStringLiteral(": Mesa com pagamento pendente")} << QStringList{}
            << QStringList{};
        QTest::newRow("dropped after the block: checkout")
            << applyThenDrop << FakeReply{} << false << QStringList{} << QStringList{} << closed;
        // The block did take effect, but with the second read failing the flow cannot know that
        // and has to stop. The dialog shows the failure of the closing request itself and not the
        // "x" of the failed read.
        QTest::newRow("dropped, the re-read fails: the error")
            << applyThenDrop << FakeReply{} << true << QStringList{failedTitle + QStringLiteral(": Empty reply from server")}
            << QStringList{} << QStringList{};
    }

    void closingRecovery()
    {
        QFETCH(int, mode);
        QFETCH(FakeReply, reply);
        QFETCH(bool, rereadFails);
        QFETCH(QStringList, dialogs);

        office().state()["vendas"].push_back(storedSale(72, 5, "007"));
        // Switches the closing question off, so the dialogs noted in these rows are error dialogs
        // only. Prompts are not compared here; if one appears, it is granted.
        test::waitFor(Memory1::write(Keys::confirmCloseInvoice, Json(false)));
        office().script("POST", QStringLiteral("/mobile/7/solicitarFechamento"),
                        {.mode = FakeScript::Mode(mode), .reply = reply});
        if (rereadFails)
            office().script("GET", QStringLiteral("/vendas/venda/72"), {.reply = FakeReply::json(500, Json{{"message", "x"}})});

        QStringList answers;
        // The steps are derived from the expected descriptions by cutting at the first ':'.
        // "Operação inválida: Mesa com pagamento pendente" becomes "Operação inválida>Esc".
        for (const QString &dialog : dialogs)
            answers << dialog.section(QLatin1Char(':'), 0, 0) + QStringLiteral(">Esc");
        QVERIFY(run(InvoiceController::finishConfirmation(place(7, 5, 72, TableStatus::busy)), answers));

        QTEST(m_dialogs, "dialogs");
        QTEST(notices(), "shown");
        QTEST(m_checkout, "checkout");
        // Whatever happened, one closing request went out: it is never sent again.
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/mobile/7/solicitarFechamento")).size(), 1);
        if (!m_checkout.isEmpty()) {
            QCOMPARE(describe(generalInvoiceNotifier().table()), QStringLiteral("7#72 closing b2"));
            // place() set no total on the table passed in, so the 30.0 shows that the current
            // table was filled from the sale stored at the office.
            QCOMPARE(generalInvoiceNotifier().table()->total(), std::optional<double>(30.0));
        }
    }

    // ---- cancelling ----

    void cancel_data()
    {
        // The expected prompts double as a check of the order: refusals based on the sale itself
        // leave the list empty, while a declined question still has its prompt noted because the
        // permission is asked first.
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("stored");
        QTest::addColumn<Json>("note");       // a fiscal note of the sale; null: none
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("left");       // the sale screen closed

        const TableModel busy7 = place(7, 5, 72, TableStatus::busy);
        const Json sale72 = storedSale(72, 5, "007");
        const QString failed = QStringLiteral("Operação inválida: ");
        const QString ask = QStringLiteral("Cancelar orçamento (Orçamento 72): Tem certeza? O orçamento não poderá ser "
                                           "recuperado após o cancelamento. [Voltar,Cancelar orçamento]");
        const QStringList prompt{QStringLiteral("Cancelar orçamento 72")};
        const QStringList none;

        QTest::newRow("no sale") << place(7, 5, std::nullopt, TableStatus::open) << Json() << Json() << true << none
                                 << none
                                 << QStringList{QStringLiteral("Orçamento vazio / Nenhum item foi adicionado ao orçamento")}
                                 << none << none << false;
        // The screen still holds the sale with situacao 1 while the office has it at 2. The
        // refusal shows that the stored sale is consulted and the screen's copy is not relied on.
        QTest::newRow("billed: refused before any permission")
            << busy7 << storedSale(72, 5, "007", Json{{"situacao", 2}}) << Json() << true
            << QStringList{QStringLiteral("Operação inválida>Esc")}
            << QStringList{failed + QStringLiteral("Somente orçamentos abertos podem ser cancelados no VORDA. Para "
                                                   "cancelar uma venda faturada, utilize o Ledrano e o fluxo fiscal.")}
            << none << none << none << false;
        // The note has situacao 3 and blocks the cancelling. The same note with situacao 5, two
        // rows further down, does not, so it is the state of the note that counts and not its mere
        // existence.
        QTest::newRow("live fiscal note: refused before any permission")
            << busy7 << sale72 << Json{{"id", 31}, {"orcamentoId", 72}, {"situacao", 3}} << true
            << QStringList{QStringLiteral("Operação inválida>Esc")}
            << QStringList{failed + QStringLiteral("Este orçamento possui documento fiscal. Regularize o documento no "
                                                   "Ledrano antes de cancelar.")}
            << none << none << none << false;
        QTest::newRow("confirmed: deleted with the tokens, the screen closes")
            << busy7 << sale72 << Json() << true << QStringList{QStringLiteral("Cancelar orçamento>Cancelar orçamento")}
            << QStringList{ask} << QStringList{QStringLiteral("Orçamento cancelado / ")} << prompt
            << QStringList{QStringLiteral("DELETE /vendas/venda/72?Tokens=lib-LIBEXCORCAMENTO-1")} << true;
        QTest::newRow("a cancelled note does not stand in the way")
            << busy7 << sale72 << Json{{"id", 31}, {"orcamentoId", 72}, {"situacao", 5}} << true
            << QStringList{QStringLiteral("Cancelar orçamento>Cancelar orçamento")} << QStringList{ask}
            << QStringList{QStringLiteral("Orçamento cancelado / ")} << prompt
            << QStringList{QStringLiteral("DELETE /vendas/venda/72?Tokens=lib-LIBEXCORCAMENTO-1")} << true;
        // The supervisor had already released the action, yet no DELETE goes out and the page
        // stays: the token alone sets nothing in motion.
        QTest::newRow("Voltar sends nothing")
            << busy7 << sale72 << Json() << true << QStringList{QStringLiteral("Cancelar orçamento>Voltar")}
            << QStringList{ask} << none << prompt << none << false;
        QTest::newRow("supervisor refuses: nothing")
            << busy7 << sale72 << Json() << false << none << none << none << prompt << none << false;
    }

    void cancel()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, stored);
        QFETCH(Json, note);
        QFETCH(bool, grant);
        QFETCH(QStringList, answers);
        QFETCH(bool, left);

        if (!stored.is_null())
            office().state()["vendas"].push_back(stored);
        if (!note.is_null())
            office().state()["notasFiscais"].push_back(note);
        m_grant = grant;

        // The page is handed over along with the table, because a successful cancelling has to
        // close it.
        QVERIFY(run(InvoiceController::cancelInvoiceFlow(m_screen, table), answers));

        QTEST(m_dialogs, "dialogs");
        QTEST(notices(), "shown");
        QTEST(m_prompts, "prompts");
        QTEST(writes(), "sent");
        QCOMPARE(!screenIsOpen(), left);
        // The office keeps a cancelled sale in its list and moves it to situacao 3, so the sale
        // can still be looked up after the DELETE.
        if (left)
            QCOMPARE(jsonText(sale(72)->value("situacao", Json())), QStringLiteral("3"));
    }

    // A cancelled counter sale leaves the same screen ready for a new one.
    void cancelCounter()
    {
        // Everything a counter sale leaves behind is set up first: the remembered sale id, an
        // unconfirmed product, the tab of pending products and the current table. The checks after
        // the flow go through the same things one by one, since a leftover would show up in the
        // next customer's sale.
        office().state()["vendas"].push_back(storedSale(80, 2, "080"));
        test::waitFor(Memory1::write(Keys::currentFastCashId, Json(80)));
        addPending(1);
        invoiceProductNotifier().changeProductListTab(true);
        const TableModel counter = place(80, 2, 80, TableStatus::busy);
        generalInvoiceNotifier().updateTable(counter);

        QVERIFY(run(InvoiceController::cancelInvoiceFlow(m_screen, counter),
                    {QStringLiteral("Cancelar orçamento>Cancelar orçamento")}));

        QCOMPARE(writes(), QStringList{QStringLiteral("DELETE /vendas/venda/80?Tokens=lib-LIBEXCORCAMENTO-1")});
        QCOMPARE(notices(), QStringList{QStringLiteral("Orçamento cancelado / ")});
        // An absent key reads as null, so this text means the remembered id was removed or
        // emptied. If 80 stayed, it would still point to the cancelled sale.
        QCOMPARE(jsonText(test::waitFor(Memory1::read(Keys::currentFastCashId))), QStringLiteral("null"));
        QVERIFY(localProducts().items().empty());
        QVERIFY(!invoiceProductNotifier().isPendingTab());
        QVERIFY(screenIsOpen());
        const std::optional<TableModel> current = generalInvoiceNotifier().table();
        QVERIFY(current);
        // The current table is replaced and not just emptied: it is open, has number 0 and no
        // sale, but keeps invoice type 2, so the next sale on this screen is a counter sale again.
        QVERIFY(!current->invoice());
        QCOMPARE(current->status(), TableStatus::open);
        QCOMPARE(current->number(), 0);
        QCOMPARE(current->invoiceType(), std::optional<int>(2));
    }

    // ---- reopening ----

    void reopen_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("stored");
        QTest::addColumn<Json>("note");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("sent");
        // cleanup() leaves no current table behind, so "-" means the flow did not touch it. Any
        // other text was put there by the reopening.
        QTest::addColumn<QString>("current"); // the screen's table afterwards

        const QString ask72 = QStringLiteral("Reabrir orçamento (Orçamento 72): Tem certeza que deseja reabrir este "
                                             "orçamento? [Cancelar,Confirmar]");
        const QStringList yes{QStringLiteral("Reabrir orçamento>Confirmar")};
        const QStringList reopened{QStringLiteral("Orçamento reaberto / ")};
        const QStringList none;

        // The note is checked before the permission: no prompt is noted, and the only dialog is
        // the refusal.
        QTest::newRow("an issued note: refused")
            << place(7, 5, 72, TableStatus::closed, 2) << storedSale(72, 5, "007", Json{{"situacao", 2}})
            << Json{{"id", 31}, {"orcamentoId", 72}, {"situacao", 3}}
            << QStringList{QStringLiteral("Operação inválida>Esc")}
            << QStringList{QStringLiteral("Operação inválida: Este orçamento possui uma nota fiscal emitida, cancele a "
                                          "nota para reabrir")}
            << none << none << none << QStringLiteral("-");
        QTest::newRow("answered no: a notice, nothing sent")
            << place(7, 5, 72, TableStatus::closing, 1, 2) << storedSale(72, 5, "007", Json{{"situacaoBloqueio", 2}})
            << Json() << QStringList{QStringLiteral("Reabrir orçamento>Cancelar")} << QStringList{ask72}
            << QStringList{QStringLiteral("Reabertura cancelada / ")} << QStringList{QStringLiteral("Reabrir Orçamento N° 72")}
            << none << QStringLiteral("-");
        // A requested closing is taken back through the table's number, 7, and the sale itself was
        // never billed. The table ends as busy with b1, the state it had before the closing.
        QTest::newRow("table whose closing was requested: the request is withdrawn")
            << place(7, 5, 72, TableStatus::closing, 1, 2) << storedSale(72, 5, "007", Json{{"situacaoBloqueio", 2}})
            << Json() << yes << QStringList{ask72} << reopened << QStringList{QStringLiteral("Reabrir Orçamento N° 72")}
            << QStringList{QStringLiteral("POST /mobile/7/solicitarReabertura?Tokens=lib-ESTVENDA-1")}
            << QStringLiteral("7#72 busy b1");
        // Here the closing shows in situacao 4 while situacaoBloqueio is still 1. Either sign is
        // enough for a card to have its request withdrawn.
        QTest::newRow("card in closing (situacao 4): the request is withdrawn")
            << place(12, 4, 81, TableStatus::closing, 4) << storedSale(81, 4, "012", Json{{"situacao", 4}}) << Json()
            << QStringList{QStringLiteral("Reabrir orçamento>Confirmar")}
            << QStringList{QStringLiteral("Reabrir orçamento (Orçamento 81): Tem certeza que deseja reabrir este "
                                          "orçamento? [Cancelar,Confirmar]")}
            << reopened << QStringList{QStringLiteral("Reabrir Orçamento N° 81")}
            << QStringList{QStringLiteral("POST /mobile/12/solicitarReabertura?Tokens=lib-ESTVENDA-1")}
            << QStringLiteral("12#81 busy b1");
        // The same situacao 4 as the card above, but a counter sale has no table request to
        // withdraw, so the sale is reopened by its id.
        QTest::newRow("counter in closing (situacao 4): the sale is reopened")
            << place(80, 2, 80, TableStatus::closing, 4) << storedSale(80, 2, "080", Json{{"situacao", 4}}) << Json()
            << QStringList{QStringLiteral("Reabrir orçamento>Confirmar")}
            << QStringList{QStringLiteral("Reabrir orçamento (Orçamento 80): Tem certeza que deseja reabrir este "
                                          "orçamento? [Cancelar,Confirmar]")}
            << reopened << QStringList{QStringLiteral("Reabrir Orçamento N° 80")}
            << QStringList{QStringLiteral("POST /vendas/venda/80/reabrir?Tokens=lib-ESTVENDA-1")}
            << QStringLiteral("80#80 busy b1");
        // A table again, yet the address is that of the sale: once it is billed, withdrawing the
        // closing request is no longer the way, and the sale itself has to be reopened.
        QTest::newRow("billed table: the sale is reopened")
            << place(7, 5, 72, TableStatus::closed, 2) << storedSale(72, 5, "007", Json{{"situacao", 2}}) << Json() << yes
            << QStringList{ask72} << reopened << QStringList{QStringLiteral("Reabrir Orçamento N° 72")}
            << QStringList{QStringLiteral("POST /vendas/venda/72/reabrir?Tokens=lib-ESTVENDA-1")}
            << QStringLiteral("7#72 busy b1");
        QTest::newRow("no sale: nothing at all")
            << place(7, 5, std::nullopt, TableStatus::open) << Json() << Json() << none << none << none << none << none
            << QStringLiteral("-");
        // An id of 0 is treated like no sale. The last check of the test also makes sure that not
        // even a read goes out for it.
        QTest::newRow("sale id 0: nothing at all")
            << place(7, 5, 0, TableStatus::busy) << Json() << Json() << none << none << none << none << none
            << QStringLiteral("-");
    }

    void reopen()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, stored);
        QFETCH(Json, note);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, sent);

        if (!stored.is_null())
            office().state()["vendas"].push_back(stored);
        if (!note.is_null())
            office().state()["notasFiscais"].push_back(note);

        QVERIFY(run(InvoiceController::onReopen(table), answers));

        QTEST(m_dialogs, "dialogs");
        QTEST(notices(), "shown");
        QTEST(m_prompts, "prompts");
        QTEST(writes(), "sent");
        QTEST(describe(generalInvoiceNotifier().table()), "current");
        // The back office holds the sale open and unblocked again.
        if (!sent.isEmpty()) {
            // Both marks are compared because the rows start from different ones: some from
            // situacao 2 or 4, others from situacaoBloqueio 2. Whichever it was, the stored sale
            // has to end with 1 in both.
            const Json *reopened = sale(stored["id"].get<qint64>());
            QCOMPARE(jsonText(reopened->value("situacao", Json())), QStringLiteral("1"));
            QCOMPARE(jsonText(reopened->value("situacaoBloqueio", Json())), QStringLiteral("1"));
            // The screen holds the sale as it is now, not the billed or closing copy with
            // its lock lifted: the next F4 closes instead of showing the payments.
            QVERIFY(generalInvoiceNotifier().table() && generalInvoiceNotifier().table()->invoice());
            QCOMPARE(generalInvoiceNotifier().table()->invoice()->situacao, std::optional<qint64>(1));
        }
        if (!table.invoice() || table.invoice()->id == 0)
            QCOMPARE(office().requests().size(), 0);
    }

    // ---- the guard of the screen's actions ----

    void guardedAction_data()
    {
        // The kind picks the type of exception the action throws. The expected message shows what
        // the guard makes of it: the "show-" and "snack-" prefixes are cut off, "ignore-" keeps it
        // silent and an empty map falls back to a general sentence.
        QTest::addColumn<int>("kind");        // 0 error map, 1 text, 2 other exception
        QTest::addColumn<QString>("text");    // the map's message (empty: none), the text
        QTest::addColumn<QString>("shown");   // the dialog's message; empty: no dialog

        QTest::newRow("error map") << 0 << QStringLiteral("Mesa bloqueada por outro terminal")
                                   << QStringLiteral("Mesa bloqueada por outro terminal");
        QTest::newRow("error map without a message") << 0 << QString()
                                                     << QStringLiteral("Não foi possível concluir a operação");
        QTest::newRow("show- text") << 1 << QStringLiteral("show-Caixa fechado") << QStringLiteral("Caixa fechado");
        QTest::newRow("snack- text") << 1 << QStringLiteral("snack-Sem conexão") << QStringLiteral("Sem conexão");
        QTest::newRow("plain text") << 1 << QStringLiteral("Falha ao ler") << QStringLiteral("Falha ao ler");
        QTest::newRow("ignore- text: silent") << 1 << QStringLiteral("ignore-Operação cancelada") << QString();
        // The prefix is cut from an ordinary exception as well, so the guard treats the text alike
        // whatever type carried it.
        QTest::newRow("any other failure") << 2 << QStringLiteral("show-quebrou") << QStringLiteral("quebrou");
    }

    void guardedAction()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, shown);

        // The captures of a coroutine lambda live in the lambda object and not in the running
        // coroutine, so this object has to exist until the flow has ended. It does, as run()
        // returns before the function leaves its scope.
        std::function<QCoro::Task<void>()> failing = [kind, text]() -> QCoro::Task<void> {
            if (kind == 0) {
                // An empty text becomes a JSON null, so the key is there but holds no message.
                // That is the case which has to bring up the general sentence.
                Json map{{"message", text.isEmpty() ? Json() : Json(text.toStdString())}, {"status", 409}};
                throw ErrorMap(map);
            }
            if (kind == 1)
                throw TextFailure(text);
            // The co_return after this throw is never reached but has to stay: it makes the lambda
            // a coroutine, so the exceptions are kept in the task and come out where the guard
            // awaits it. Without it they would be thrown by the call itself.
            throw std::runtime_error(text.toStdString());
            co_return;
        };
        const QStringList answers = shown.isEmpty() ? QStringList{} : QStringList{QStringLiteral("Operação não concluída>Entendi")};
        QVERIFY(run(InvoiceController::_guardedAction(failing), answers));
        // The full description is compared, so the title and the single button "Entendi" are
        // checked along with the message. For a silent failure the list has to be empty.
        QCOMPARE(m_dialogs, shown.isEmpty() ? QStringList{}
                                            : QStringList{QStringLiteral("Operação não concluída: ") + shown
                                                          + QStringLiteral(" [Entendi]")});
        QVERIFY(!topDialog());
    }

    // ---- leaving ----

    void leave_data()
    {
        // "kept" is the number of unconfirmed products left afterwards. It tells a real discard
        // from a page that merely closed: after Sair it is 0, after Cancelar the 2 products are
        // still there.
        QTest::addColumn<int>("pending");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<bool>("left");
        QTest::addColumn<int>("kept");

        const QString ask = QStringLiteral("Sair da mesa?: Existem 2 item(ns) não confirmados. Ao sair eles serão "
                                           "perdidos. [Cancelar,Sair]");
        QTest::newRow("nothing pending: leaves at once") << 0 << QStringList{} << QStringList{} << true << 0;
        QTest::newRow("two pending, Sair: discarded and left")
            << 2 << QStringList{QStringLiteral("Sair da mesa?>Sair")} << QStringList{ask} << true << 0;
        QTest::newRow("two pending, Cancelar: stays with them")
            << 2 << QStringList{QStringLiteral("Sair da mesa?>Cancelar")} << QStringList{ask} << false << 2;
    }

    void leave()
    {
        QFETCH(int, pending);
        QFETCH(QStringList, answers);
        QFETCH(bool, left);
        QFETCH(int, kept);

        addPending(pending);
        QVERIFY(run(InvoiceController::onExit(m_screen), answers));

        QTEST(m_dialogs, "dialogs");
        QCOMPARE(!screenIsOpen(), left);
        QCOMPARE(int(localProducts().items().size()), kept);
        // Unconfirmed products exist only on this station, so leaving, with or without them, needs
        // nothing from the office, not even a read.
        QCOMPARE(office().requests().size(), 0);
    }
};

// Creates the QApplication the widgets need and runs the slots of the class. The class is declared
// in a source file, so the generated .moc has to be included after it for its slots to be found.
QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
