// Sending the pending items against the fake back office: opening the sale when there is
// none, posting the items in order and confirming production, closing the table's screen,
// each way a send fails (an answer that never came is never sent again by itself), a
// manual price authorised again at sending, holding the confirm key on the sale screen,
// and clearing the pending items.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/values/table_status.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/table_history_products.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/pending_items_station.h"
#include "design/molecules/app_dialog_buttons.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/task_end.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// Stays at file scope because the macro specialises a Qt template, which cannot be done from
// inside the unnamed namespace below.
Q_DECLARE_METATYPE(Json)

namespace {

// Built through ProductPricing::fromJson, so a case's product is parsed from the same field names
// as a JSON record. The id also names it: product(101) is "Produto 101" at 10.
Produto product(qint64 id, double price = 10)
{
    return ProductPricing::fromJson(Json{{"id", id}, {"descricao", "Produto " + std::to_string(id)},
                                         {"unidadeId", 1}, {"valorVenda", price}});
}

using test::Finished;
using test::track;

// The places of the cases: the free table 7, table 3 with its sale 33, the counter
// without a sale, the counter on its sale 40.
TableModel placeOf(const QString &name)
{
    // A place without an invoice is what makes a send open the sale first. The rows for this table
    // and for the counter expect a POST to /vendas/venda ahead of the items, and the rows for
    // table 3 do not.
    if (name == QLatin1String("free table"))
        return TableModel(std::nullopt, TableStatus::open, 7, 5);
    // Sale 33 must match the one init() puts in the fake office, because the scripted replies and
    // itemReads() address it by that number.
    if (name == QLatin1String("busy table"))
        return TableModel(Orcamento{.id = 33, .situacao = 1, .tipoPedido = 5}, TableStatus::busy, 3, 5);
    if (name == QLatin1String("counter"))
        return TableModel(std::nullopt, TableStatus::open, 0, 2, 0.0);
    // The fallback: "counter sale" has no test of its own, so any name not listed above ends here.
    // A new place needs its branch before this line.
    return TableModel(Orcamento{.id = 40, .situacao = 1, .tipoPedido = 2}, TableStatus::busy, 0, 2);
}

} // namespace

// Every test function, and every data row, runs between its own init() and cleanup(), so each
// starts on a new station with an empty request log. The helpers read that log and the pending
// list. The tests check what was sent and what is left, not the controller's inner steps.
class TestSending : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PendingItemsStation> m_station;

    fakes::FakeBackOffice &office() const { return m_station->office(); }
    AppDialogShell *dialog() const { return m_station->dialog(); }
    QString dialogText() const { return m_station->dialogText(); }
    QStringList notices() const { return m_station->notices(); }

    // The writes to sales, in order, with any sale id as N.
    QStringList writes() const
    {
        // The id is masked because a sale opened during the case has a number the row cannot know
        // in advance. "POST /vendas/venda/33/item" becomes "POST /vendas/venda/N/item", while the
        // opening "POST /vendas/venda" has no digits and stays as it is.
        static const QRegularExpression id(QStringLiteral("/vendas/venda/\\d+"));
        QStringList out;
        for (const FakeRequest &request : office().requests()) {
            // Reads are left out, so a screen that loads or reloads during a send does not disturb
            // the expected list.
            if (request.method != "GET" && request.path.startsWith(QLatin1String("/vendas/venda")))
                out << QString(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path)
                           .replace(id, QStringLiteral("/vendas/venda/N"));
        }
        return out;
    }
    // Lists the product of each item posted, in log order, whatever the office answered. An item
    // that was refused or got no answer is listed here and is still in pendingIds(). A body
    // without produtoId shows as -1, which matches no product of the cases.
    QList<qint64> postedProducts() const
    {
        QList<qint64> out;
        for (const FakeRequest &request : office().requests()) {
            if (request.method == "POST" && request.path.endsWith(QLatin1String("/item")))
                out << request.json().value("produtoId", qint64(-1));
        }
        return out;
    }
    // The ids still waiting, in list order. A product without an id shows as -1 instead of being
    // skipped, so the length stays that of the list.
    QList<qint64> pendingIds() const
    {
        QList<qint64> out;
        for (const LocalProductItem &item : localProducts().items())
            out << item.product.id.value_or(-1);
        return out;
    }

    // The sale screen stands for a page pushed over the home page, showing the table's
    // sent items as its side panel does.
    void pushSaleScreen(const TableModel &table)
    {
        // The builder captures the table by value, so the page it makes does not depend on the
        // caller's variable.
        [[maybe_unused]] auto pushed = m_station->window.navigator->push(
            Route::page(QStringLiteral("sale"), [table] { return new TableHistoryProducts(table); }));
        // The push is waited for here because the cases later tell "stayed" from "closed" by the
        // name on top: "sale" or "/home/".
        QTRY_COMPARE(m_station->topName(), QStringLiteral("sale"));
    }
    // Counts the reads of sale 33's items only. A case on another sale has nothing to wait for
    // here.
    int itemReads() const { return int(office().requestsTo("GET", QStringLiteral("/vendas/venda/33/item")).size()); }

private Q_SLOTS:
    // Runs once before all cases. When a check in it fails, Qt Test runs none of the test
    // functions.
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        AccessRepository::installServerAuthorizer();
    }

    // The order matters: the station comes first because office() is reached through it, and the
    // log is cleared last so that only what the case causes is counted. clearing() goes as far as
    // requiring an empty log.
    void init()
    {
        m_station = std::make_unique<test::PendingItemsStation>(QSize(1280, 820));
        test::waitFor(Memory1::write(Keys::employeeId, Json(7)));
        test::waitFor(Memory1::write(Keys::employeeIdAccountId, Json(5)));
        // Sale 33 is at index 0 and sale 40 at index 1. The "billed" script changes sale 40 by
        // that index, so the order must be kept.
        office().state()["vendas"] = test::sales(test::openSaleOfType(5, 33, "003"), test::openSaleOfType(2, 40, nullptr));
        office().clearRequests();
    }

    // Qt Test calls this after a failed case too, so the next one does not inherit its screens or
    // its dialog.
    void cleanup() { m_station.reset(); }

    // The values of a row must follow the columns in number, order and exact type, because Qt Test
    // checks the type of each value as it is streamed in. That is why empty values are written as
    // QString() or QStringList{}. An empty script leaves the fake office to answer by itself.
    void confirm_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("items");          // products 101, 102, ...
        QTest::addColumn<bool>("closeOnDone");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QList<qint64>>("pendingAfter");
        QTest::addColumn<QString>("shown");      // "dialog <text>", "notice <title / message>", "" for nothing
        QTest::addColumn<bool>("closed");        // the sale screen was closed

        const QString open = QStringLiteral("POST /vendas/venda");
        const QString item = QStringLiteral("POST /vendas/venda/N/item");
        const QString production = QStringLiteral("POST /vendas/venda/N/confirmarProducao");
        const QString title = QStringLiteral("Não foi possível enviar os itens");
        // A typed empty list, since the pendingAfter column takes nothing but a QList<qint64>.
        const QList<qint64> none;

        // An empty list stops the send before any write: not even production is confirmed, and the
        // screen stays open although closeOnDone is true.
        QTest::newRow("nothing pending")
            << "busy table" << 0 << true << QString() << QStringList{} << none
            << QStringLiteral("notice O pedido informado é inválido / Nenhum produto selecionado") << false;
        // One opening, one POST for each item, then a single confirmation of production for the
        // whole send.
        QTest::newRow("free table, two items")
            << "free table" << 2 << true << QString() << QStringList{open, item, item, production} << none << QString()
            << true;
        QTest::newRow("busy table, F2 stays")
            << "busy table" << 2 << false << QString() << QStringList{item, item, production} << none << QString()
            << false;
        // closeOnDone is true here as well, yet the screen stays: on the counter the place
        // decides, not the flag.
        QTest::newRow("the counter stays")
            << "counter" << 1 << true << QString() << QStringList{open, item, production} << none << QString() << false;
        // Items go out one at a time and the first failure stops the rest. 101 is accepted and
        // leaves the pending list, 102 is posted without an answer and stays, and 103 is never
        // posted, which leaves 102 and 103.
        QTest::newRow("no answer to the second item")
            << "busy table" << 3 << true << QStringLiteral("drop second") << QStringList{item, item}
            << QList<qint64>{102, 103}
            << QStringLiteral("dialog A resposta do envio não chegou. Confira os itens já enviados na mesa antes de "
                              "tentar novamente, para evitar duplicidade.")
            << false;
        // A 401 is told by a notice, where the other refusals of an item open a dialog. The
        // server's message, when there is one, becomes the body of the notice.
        QTest::newRow("401 with a message")
            << "busy table" << 2 << true << QStringLiteral("401 message") << QStringList{item} << QList<qint64>{101, 102}
            << QStringLiteral("notice ") + title + QStringLiteral(" / Sem permissão") << false;
        // An empty JSON object carries no message, so the app's own text is expected in its place.
        QTest::newRow("401 without a message")
            << "busy table" << 2 << true << QStringLiteral("401 bare") << QStringList{item} << QList<qint64>{101, 102}
            << QStringLiteral("notice ") + title + QStringLiteral(" / Usuário sem permissão para adicionar itens modificados")
            << false;
        QTest::newRow("400 with a message")
            << "busy table" << 2 << true << QStringLiteral("400") << QStringList{item} << QList<qint64>{101, 102}
            << QStringLiteral("dialog x") << false;
        // The single item in the written list is the check: a second attempt would add another
        // POST.
        QTest::newRow("500 with a message is not retried")
            << "busy table" << 2 << true << QStringLiteral("500") << QStringList{item} << QList<qint64>{101, 102}
            << QStringLiteral("dialog Falha interna") << false;
        // The items wait for a sale to go to, so without one the opening is the only write and
        // both stay pending.
        QTest::newRow("no sale found and none opened")
            << "free table" << 2 << true << QStringLiteral("no sale") << QStringList{open} << QList<qint64>{101, 102}
            << QStringLiteral("dialog Não foi possível abrir o orçamento.") << false;
        // The items stand and the screen closes, but the operator is told the kitchen was not.
        QTest::newRow("production confirmation fails")
            << "busy table" << 1 << true << QStringLiteral("production fails") << QStringList{item, production} << none
            << QStringLiteral("notice Produção não confirmada / Os itens foram enviados, mas a produção não foi "
                              "confirmada. Reenvie pela Impressão (F7), em “Reimpressão de produção”.")
            << true;
        QTest::newRow("a manual price authorised again")
            << "busy table" << 1 << true << QStringLiteral("manual") << QStringList{item, production} << none << QString()
            << true;
        // With no authorisation nothing is written at all, the item stays pending and nothing
        // further is shown to the operator.
        QTest::newRow("a manual price refused at sending")
            << "busy table" << 1 << true << QStringLiteral("manual refused") << QStringList{} << QList<qint64>{101}
            << QString() << false;
        // The written list is empty because the sale is turned down before the first item is
        // posted.
        QTest::newRow("the counter's sale billed elsewhere")
            << "counter sale" << 1 << true << QStringLiteral("billed") << QStringList{} << QList<qint64>{101}
            << QStringLiteral("dialog Esse orçamento não permite edição") << false;
    }

    // Runs one row: scripts the office, fills the pending list, opens the sale screen, starts the
    // send, closes the dialog if one is due and then compares the writes, the pending items, what
    // was shown and the screen on top. Scripts go in before the send starts, or the first request
    // could be answered without them.
    void confirm()
    {
        QFETCH(QString, place);
        QFETCH(int, items);
        QFETCH(bool, closeOnDone);
        QFETCH(QString, script);
        QFETCH(QStringList, written);
        QFETCH(QList<qint64>, pendingAfter);
        QFETCH(QString, shown);
        QFETCH(bool, closed);

        const TableModel table = placeOf(place);
        const QString items33 = QStringLiteral("/vendas/venda/33/item");
        if (script == QLatin1String("drop second")) {
            // The handler waits for the second POST because the first must be accepted as usual.
            // The request being reported is already in the log, so a count of 2 means this one is
            // the second. dropAfterRead lets the office read it before the connection drops, so it
            // still counts among the writes.
            connect(&office(), &fakes::FakeBackOffice::requestReceived, this, [this, items33](const FakeRequest &request) {
                if (request.method == "POST" && request.path == items33
                    && office().requestsTo("POST", items33).size() == 2)
                    office().script("POST", items33, {.mode = FakeScript::Mode::dropAfterRead});
            });
        } else if (script == QLatin1String("401 message")) {
            office().script("POST", items33, {.reply = FakeReply::json(401, Json{{"message", "Sem permissão"}})});
        } else if (script == QLatin1String("401 bare")) {
            office().script("POST", items33, {.reply = FakeReply::json(401, Json::object())});
        } else if (script == QLatin1String("400")) {
            office().script("POST", items33, {.reply = FakeReply::json(400, Json{{"message", "x"}})});
        } else if (script == QLatin1String("500")) {
            office().script("POST", items33, {.reply = FakeReply::json(500, Json{{"message", "Falha interna"}})});
        } else if (script == QLatin1String("no sale")) {
            // A reply that succeeds but holds an empty list, so the failure comes from the missing
            // sale and not from an error status.
            office().script("POST", QStringLiteral("/vendas/venda"), {.reply = FakeReply::data(Json::array())});
        } else if (script == QLatin1String("production fails")) {
            // Only the confirmation fails. The items before it are accepted, which is why this row
            // expects no pending items and a closed screen.
            office().script("POST", QStringLiteral("/vendas/venda/33/confirmarProducao"),
                            {.reply = FakeReply::json(500, Json{{"message", "Impressora parada"}})});
        } else if (script == QLatin1String("manual refused")) {
            // Emptying the prompt's answer makes it refuse the authorisation that the send asks
            // for.
            m_station->prompt->answer.reset();
        } else if (script == QLatin1String("billed")) {
            // Only the office's copy changes. The table given to the controller still says
            // situacao 1, so the refusal cannot come from that older copy.
            office().state()["vendas"][1]["situacao"] = 2;
            test::waitFor(Memory1::write(Keys::currentFastCashId, Json(40)));
        }
        // Ids count up from 101 in the order added, which is the order the posts are compared in.
        // The prefix test covers both "manual" and "manual refused", which pick the product at 7.5
        // instead of 10.
        for (int i = 0; i < items; ++i) {
            const Produto picked = script.startsWith(QLatin1String("manual"))
                ? ProductPricing::manualProduct(product(101 + i), 7.5)
                : product(101 + i);
            localProducts().addProduct(picked, 1);
        }
        pushSaleScreen(table);
        // The sent list's own first read.
        if (table.invoice() && table.invoice()->id == 33)
            QTRY_COMPARE(itemReads(), 1);
        // The spy is created once the first read of sale 33 is in, so it counts only the changes
        // made from here on.
        QSignalSpy rereads(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed);

        auto finished = std::make_shared<Finished>();
        // The result is given a name instead of being dropped, so that it lives until the end of
        // the test while the event loop runs the send.
        [[maybe_unused]] auto runner = track(InvoiceController::onConfirmProducts(table, closeOnDone), finished);
        // "dialog " and "notice " are both seven characters long, hence mid(7) here and below. The
        // dialog is closed before the wait for the end of the send, and Escape is used because it
        // needs no particular button.
        if (shown.startsWith(QLatin1String("dialog "))) {
            QTRY_VERIFY(dialog());
            QVERIFY2(dialogText().contains(shown.mid(7)), qPrintable(dialogText()));
            QTest::keyClick(m_station->window.window.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(finished->done, 15000);

        // Compared only after the send has finished, so a late extra write would be caught. Both
        // the order and the number of writes must match.
        QCOMPARE(writes(), written);
        QCOMPARE(pendingIds(), pendingAfter);
        // The whole list is compared, so a second notice fails the row. Rows that expect a dialog
        // or nothing must leave no notice at all.
        if (shown.startsWith(QLatin1String("notice ")))
            QCOMPARE(notices(), QStringList{shown.mid(7)});
        else
            QCOMPARE(notices(), QStringList{});
        QVERIFY(!dialog());
        QCOMPARE(m_station->topName(), closed ? QStringLiteral("/home/") : QStringLiteral("sale"));

        // Taken from the expected writes, so it covers the row whose confirmation fails too: the
        // items were accepted there, and the panel turns to them all the same.
        const bool sent = written.contains(QStringLiteral("POST /vendas/venda/N/confirmarProducao"));
        if (sent) {
            // The side panel turns to the sent items of the sale that received them.
            QVERIFY(!invoiceProductNotifier().isPendingTab());
            QVERIFY(generalInvoiceNotifier().table());
            QCOMPARE(generalInvoiceNotifier().table()->status(), TableStatus::busy);
            // The id is read from the notifier because a sale opened during the send has no number
            // known beforehand. It then serves to check that production was confirmed once, on
            // that very sale.
            const qint64 saleId = generalInvoiceNotifier().table()->invoice()->id.value_or(-1);
            QCOMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/%1/confirmarProducao").arg(saleId)).size(), 1);
            QList<qint64> expected;
            for (int i = 0; i < items; ++i)
                expected << 101 + i;
            QCOMPARE(postedProducts(), expected);
        }
        if (script == QLatin1String("drop second")) {
            // Told to look at the table, which is read again; nothing goes out again.
            QCOMPARE(rereads.size(), 1);
            // One read when the screen opened and one after the lost answer make 2.
            QTRY_COMPARE(itemReads(), 2);
            QCOMPARE(postedProducts(), (QList<qint64>{101, 102}));
        }
        if (script.startsWith(QLatin1String("manual"))) {
            // A price accepted when the item was picked is authorised again at sending.
            QCOMPARE(m_station->prompt->asked.size(), 1);
            const QList<FakeRequest> posts = office().requestsTo("POST", items33);
            if (script == QLatin1String("manual")) {
                QCOMPARE(posts.size(), 1);
                // The authorisation travels in the query of the item's own POST, as a single
                // Tokens value.
                QCOMPARE(posts[0].queryValues(QStringLiteral("Tokens")),
                         QStringList{QStringLiteral("lib-ALTVALORPRODVENDADESC-1")});
            }
        }
    }

    // Key repeats of a held confirm key reach the sale screen while the send runs: each
    // item still goes out once.
    void holdingTheConfirmKey()
    {
        // The key is taken from the configured bindings instead of being fixed here. Zero would
        // mean that no key is bound, and the rest of the test would press nothing.
        const int key = globalNotifier().getKeyboardKey(Keyboard::confirmProducts);
        QVERIFY(key != 0);
        const TableModel table = placeOf(QStringLiteral("busy table"));
        // The send takes a while, so the repeats arrive during it.
        office().script("POST", QStringLiteral("/vendas/venda/33/item"), {.reply = FakeReply::data(Json::array({Json{{"id", 1}}})), .delay = 120ms, .times = std::nullopt});
        InvoicePage::Options options;
        options.focusDelay = 40ms;
        // A QPointer turns null when the page is destroyed, so the waits below never follow a
        // dangling pointer once the navigator removes it.
        QPointer<InvoicePage> page;
        [[maybe_unused]] auto pushed = m_station->window.navigator->push(Route::page(QStringLiteral("InvoicePage"), [&page, table, options] {
            page = new InvoicePage(table, true, std::nullopt, options);
            return page;
        }));
        // The items are added only once the page has loaded, and the log is cleared after that, so
        // the page's own requests are not counted.
        QTRY_VERIFY(page && page->isLoaded());
        localProducts().addProduct(product(101), 1);
        localProducts().addProduct(product(102), 1);
        office().clearRequests();

        QWidget *target = m_station->window.window.get();
        QTest::keyPress(target, Qt::Key(key));
        for (int i = 0; i < 12; ++i) {
            // The event is built by hand because its last argument marks it as an automatic
            // repeat, as a held key produces; QTest::keyPress sends a plain press.
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            // The focus is looked up again for each repeat, since it can move while the send runs.
            // The window takes the event when no widget has the focus.
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &repeat);
            // 12 repeats at 30 ms apart last about 360 ms, while two item posts delayed by 120 ms
            // each take at least 240 ms one after the other. The repeats therefore fall during
            // both posts and go on past them.
            QTest::qWait(30);
        }
        QTest::keyRelease(target, Qt::Key(key));
        QTRY_VERIFY_WITH_TIMEOUT(localProducts().items().empty(), 10000);
        QTRY_COMPARE(m_station->topName(), QStringLiteral("/home/"));
        // Leaves time for a second send, if a repeat had started one, to reach the log before the
        // posts are counted.
        QTest::qWait(200);
        QCOMPARE(postedProducts(), (QList<qint64>{101, 102}));
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/33/confirmarProducao")).size(), 1);
    }

    // A sale in closing still takes items (Enter and a scanned code add whatever the
    // sale's status), and sending them leaves it in closing: the screen takes the state
    // from the sale as the back office has it, never a fixed "busy", so the next F4 does
    // not ask for the bill again.
    void sendingToASaleInClosingKeepsItInClosing()
    {
        // The key that sends and stays on the page, unlike the one held in the test above, which
        // ends on the home page.
        const int key = globalNotifier().getKeyboardKey(Keyboard::confirmProductsAndContinue);
        QVERIFY(key != 0);
        // The office's sale and the local one both carry situacaoBloqueio 2, so the table starts
        // out in agreement with what a new read of the sale returns.
        office().state()["vendas"] = test::sales(test::openSaleOfType(5, 33, "003", Json{{"situacaoBloqueio", 2}}));
        Orcamento closing{.id = 33, .situacao = 1, .tipoPedido = 5};
        closing.situacaoBloqueio = 2;
        const TableModel table(closing, TableStatus::closing, 3, 5);
        QPointer<InvoicePage> page;
        [[maybe_unused]] auto pushed = m_station->window.navigator->push(Route::page(QStringLiteral("InvoicePage"), [&page, table] {
            page = new InvoicePage(table, true, std::nullopt, InvoicePage::Options{});
            return page;
        }));
        QTRY_VERIFY(page && page->isLoaded());
        // Checked before the send as well, so that the same status at the end means it was kept.
        QCOMPARE(page->currentTable().status(), TableStatus::closing);
        // The code typed in the search field and Enter, as the operator adds it.
        QTRY_VERIFY(InvoiceController::searchFocusNode().hasFocus());
        InvoiceController::searchController().setText(QStringLiteral("102"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The item arrives some time after Enter, so the list is polled with a longer limit before
        // its first entry is read.
        QTRY_COMPARE_WITH_TIMEOUT(localProducts().items().size(), std::size_t(1), 10000);
        QCOMPARE(localProducts().items()[0].product.id, std::optional<qint64>(102));
        office().clearRequests();

        QTest::keyClick(m_station->window.window.get(), Qt::Key(key));
        QTRY_VERIFY(localProducts().items().empty());
        QTRY_COMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/33/confirmarProducao")).size(), 1);
        // The send is over once its loading overlay has gone (the screen is updated before).
        QTRY_COMPARE(m_station->topName(), QStringLiteral("InvoicePage"));
        // A page closed a moment late would still pass the check above. After this short wait the
        // page must still exist and still be on top.
        QTest::qWait(50);
        QVERIFY(page);
        QCOMPARE(m_station->topName(), QStringLiteral("InvoicePage"));
        // The shared notifier and the page each hold a table, so both are checked; one could be
        // right while the other is not.
        QCOMPARE(generalInvoiceNotifier().table()->status(), TableStatus::closing);
        QCOMPARE(page->currentTable().status(), TableStatus::closing);
        QCOMPARE(tableStatusLabel(page->currentTable().status()), QStringLiteral("Fechamento"));
    }

    // A send that fails for good part-way still put the first items on the sale: the sale
    // is read again (items and total), whatever the failure, so the side panel does not
    // show a total the sale no longer has.
    void aPartlyAcceptedSendReadsTheSaleAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("500") << 500;
    }

    // The second of three items is refused, so 101 is on the sale while 102 and 103 stay pending,
    // for each of the statuses.
    void aPartlyAcceptedSendReadsTheSaleAgain()
    {
        QFETCH(int, status);
        const QString items33 = QStringLiteral("/vendas/venda/33/item");
        connect(&office(), &fakes::FakeBackOffice::requestReceived, this, [this, items33, status](const FakeRequest &request) {
            // A script added while a request is logged answers that request: the second.
            if (request.method == "POST" && request.path == items33 && office().requestsTo("POST", items33).size() == 2)
                office().script("POST", items33, {.reply = FakeReply::json(status, Json{{"message", "recusado"}})});
        });
        for (int i = 0; i < 3; ++i)
            localProducts().addProduct(product(101 + i), 1);
        const TableModel table = placeOf(QStringLiteral("busy table"));
        pushSaleScreen(table);
        QTRY_COMPARE(itemReads(), 1);
        QSignalSpy rereads(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed);

        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onConfirmProducts(table, true), finished);
        // A 401 is shown as a notice, so waiting for a dialog in that row would only run into the
        // time limit.
        if (status != 401) {
            QTRY_VERIFY(dialog());
            QTest::keyClick(m_station->window.window.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(finished->done, 15000);
        QCOMPARE(pendingIds(), (QList<qint64>{102, 103}));
        // One change announced by the send, and with it the second read of the items; the first
        // belongs to the opening of the screen.
        QCOMPARE(rereads.size(), 1);
        QTRY_COMPARE(itemReads(), 2);
    }

    // A send refused before any item went in reads nothing again.
    void aRefusedSendReadsNothingAgain()
    {
        // Scripted before the send, so the very first item is refused and the sale is left as it
        // was.
        office().script("POST", QStringLiteral("/vendas/venda/33/item"),
                        {.reply = FakeReply::json(400, Json{{"message", "recusado"}})});
        localProducts().addProduct(product(101), 1);
        const TableModel table = placeOf(QStringLiteral("busy table"));
        pushSaleScreen(table);
        QTRY_COMPARE(itemReads(), 1);
        QSignalSpy rereads(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed);
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onConfirmProducts(table, true), finished);
        QTRY_VERIFY(dialog());
        QTest::keyClick(m_station->window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(finished->done, 15000);
        // Checked after the send has ended. The partly accepted send above expects 1 here, and the
        // difference is whether an item went in.
        QCOMPARE(rereads.size(), 0);
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled keeps them") << false;
        QTest::newRow("confirmed clears them") << true;
    }

    // Runs the question twice: with three items, answered as the row says, and then with an empty
    // list.
    void clearing()
    {
        QFETCH(bool, confirm);
        for (qint64 id : {101, 102, 103})
            localProducts().addProduct(product(id), 1);
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onClearProducts(), finished);
        QTRY_VERIFY(dialog());
        QVERIFY2(dialogText().contains(QStringLiteral("Limpar itens?")), qPrintable(dialogText()));
        QVERIFY2(dialogText().contains(QStringLiteral("Atenção: todos os 3 itens pendentes serão removidos.")),
                 qPrintable(dialogText()));
        if (confirm) {
            // The button is found by its type, so the test does not depend on its label. It is
            // checked before use because findChild returns null when there is none.
            auto *button = dialog()->findChild<AppDialogPrimaryButton *>();
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(m_station->window.window.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY(finished->done);
        QCOMPARE(localProducts().items().size(), confirm ? std::size_t(0) : std::size_t(3));
        // init() cleared the log, so this shows that clearing works on the local list alone,
        // whichever way the question was answered.
        QVERIFY(office().requests().isEmpty());

        // Nothing pending: nothing asked.
        localProducts().clearProductList();
        auto again = std::make_shared<Finished>();
        [[maybe_unused]] auto second = track(InvoiceController::onClearProducts(), again);
        // The call must end by itself: no key or click is sent this time, so a dialog waiting for
        // an answer would fail here.
        QTRY_VERIFY(again->done);
        QVERIFY(!dialog());
    }
};

// Creates the QApplication the widgets need and runs the private slots, pairing each one with the
// slot of the same name ending in _data. The .moc include that follows is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestSending)
#include "tst_sending.moc"
