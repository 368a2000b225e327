// Moving sent items of a table to another from the sale screen, over the fake back office:
// the dialog with its destination picked on the table map, the checks before sending, the
// supervisor's authorisation, the request and what the operator is told.

#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/app_search_field.h"
#include "design/theme/tavro_theme.h"
#include "support/real_look.h"
#include "support/sale_screen_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

Q_DECLARE_METATYPE(Json)

namespace {

constexpr qint64 kSaleId = test::kTableSevenSale;
// The path spells out sale 55, the sale of table 7, so it has to stay in step with kSaleId.
const QString kTransfer = QStringLiteral("/vendas/venda/55/transferirItensMesa");

// Product and description follow from the sequence: sequence 2 gives product 102 and "Item 2". The
// id is independent of it, so a check can tell which of the two was used.
Json saleItem(qint64 id, qint64 sequence, double quantity, bool cancelled = false)
{
    return Json{{"id", id},
                {"orcamentoId", kSaleId},
                {"sequencia", sequence},
                {"produtoId", 100 + sequence},
                {"descricao", "Item " + std::to_string(sequence)},
                {"quantidade", quantity},
                {"unidadeId", 1},
                {"valorUnitario", 12.5},
                {"cancelado", cancelled}};
}

} // namespace

// The tests drive the sale screen of table 7 as an operator would. openDialog() brings up the
// transfer dialog, run() plays textual steps in it or in its table picker, and the checks read the
// fixture's notices and prompts and the POSTs to kTransfer. Rows are therefore mostly lists of
// steps with the expected result.
class TestItemTransfer : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SaleScreenFixture> m_screen;
    // The page is not owned here; QPointer turns null if it is destroyed, where a plain pointer
    // would dangle.
    QPointer<InvoicePage> m_page;

    fakes::FakeBackOffice &office() { return m_screen->office(); }

    // Looks inside the shell that the fixture reports at that moment and gives null when there is
    // none, so it can be polled while dialogs open and close. picker() works the same way.
    ItemTransferDialogContent *dialog() const
    {
        return m_screen->shell() ? m_screen->shell()->findChild<ItemTransferDialogContent *>() : nullptr;
    }
    TablesPage *picker() const
    {
        return m_screen->shell() ? m_screen->shell()->findChild<TablesPage *>() : nullptr;
    }
    QList<FakeRequest> transfers() const { return m_screen->office().requestsTo("POST", kTransfer); }

    // The sale screen of table 7 with the transfer dialog open on it, through F11.
    bool openDialog()
    {
        m_page = m_screen->open(test::tableSeven());
        if (!m_page)
            return false;
        m_screen->press(Qt::Key_F11);
        // A dialog that does not appear within 10 seconds gives false, which callers turn into a
        // failure with QVERIFY.
        return QTest::qWaitFor([this] { return dialog() != nullptr; }, 10000);
    }

    // Opens the picker from the destination slot and waits for the map's tiles.
    bool openPicker()
    {
        // Needs the transfer dialog to be open, since dialog() is dereferenced without a check.
        QTest::mouseClick(dialog()->destinationSlot(), Qt::LeftButton);
        // The tile of table 12 is the sign that the map is filled. init() sets 15 tables, so the
        // test can wait for it even when table 12 has no sale.
        return QTest::qWaitFor([this] {
            return picker() && picker()->findChild<TableCardWidget *>(QStringLiteral("table-12"));
        }, 10000);
    }

    // One step of the operator in the dialog or its picker.
    void run(const QString &step)
    {
        // A step is a verb and, for "pick", "type" and "plus", one argument after a space: "pick
        // 12" is a table number, "plus 0" a row of the list.
        const QStringList parts = step.split(QLatin1Char(' '));
        const QString &verb = parts[0];
        if (verb == QLatin1String("pick")) {
            QVERIFY(openPicker());
            auto *tile = picker()->findChild<TableCardWidget *>(QStringLiteral("table-") + parts[1]);
            QVERIFY2(tile, qPrintable(step));
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(50, 50));
            // Waits until the picker is gone and the transfer dialog is found again, because the
            // next step may dereference dialog() at once. This also holds when the origin was
            // picked and refused.
            QTRY_VERIFY(!picker() && dialog());
        } else if (verb == QLatin1String("type")) {
            QVERIFY(openPicker());
            QLineEdit *editor = picker()->searchField()->editor();
            // Keys typed before the field has focus could get lost, so the focus is awaited first.
            QTRY_VERIFY(editor->hasFocus());
            QTest::keyClicks(editor, parts[1]);
            QTest::keyClick(editor, Qt::Key_Return);
            // Nothing is picked: the picker stays.
            QTest::qWait(200);
            QVERIFY(picker());
        } else if (verb == QLatin1String("plus")) {
            // The argument is the position in the dialog's list, not an item id or sequence: with
            // the items of init(), "plus 2" raises item 5003.
            QTest::mouseClick(dialog()->list()->plusOf(parts[1].toInt()), Qt::LeftButton);
        } else if (verb == QLatin1String("confirm")) {
            QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        } else if (verb == QLatin1String("cancel")) {
            QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
        } else if (verb == QLatin1String("esc")) {
            m_screen->press(Qt::Key_Escape);
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // The theme is one instance shared by the whole run, and grabs() switches it to dark;
        // setting it here gives each test the light look even if that test stopped halfway.
        TavroTheme::instance().setDarkMode(false);
        m_screen = std::make_unique<test::SaleScreenFixture>();
        m_screen->answerPrompts(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("transferir")});
        // Fifteen tables cover the numbers used here, 5, 7 and 12, so a table without a sale can
        // be picked as well.
        test::waitFor(Memory1::write(Keys::totalTables, Json(15)));
        // Table 7 is the origin, 12 a busy destination, and 5 carries the block that the dialog
        // reports as closing. The order matters: transfersTheChosenItems removes the entry at
        // index 1 to free table 12.
        office().state()["vendas"] = Json::array(
            {test::openSaleOfType(5, kSaleId, "007"), test::openSaleOfType(5, 60, "012"),
             test::openSaleOfType(5, 61, "005", Json{{"situacaoBloqueio", 2}})});
        // The cancelled item 5009 sits second on purpose of position: once it is left out, rows 0,
        // 1 and 2 of the dialog are items 5001, 5002 and 5003.
        office().state()["vendaItens"] = Json::array(
            {saleItem(5001, 1, 2), saleItem(5009, 9, 1, true), saleItem(5002, 2, 3), saleItem(5003, 3, 1)});
    }

    void cleanup()
    {
        m_screen.reset();
    }

    // The header's button, F11 and the opening action all open the dialog on a busy table.
    void opensFrom_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F11") << QStringLiteral("F11");
        QTest::newRow("the header's Transferir") << QStringLiteral("button");
        QTest::newRow("the opening action") << QStringLiteral("transfer");
    }

    void opensFrom()
    {
        QFETCH(QString, how);
        // With the opening action the page must bring up the dialog by itself, so no key or click
        // follows; the other two ways open the page without an action.
        m_page = m_screen->open(test::tableSeven(), how == QLatin1String("transfer")
                                                  ? std::optional(InvoiceInitialAction::transfer)
                                                  : std::nullopt);
        QVERIFY(m_page);
        if (how == QLatin1String("F11")) {
            m_screen->press(Qt::Key_F11);
        } else if (how == QLatin1String("button")) {
            auto *button = m_page->header()->findChild<AppTintedButton *>(QStringLiteral("invoiceTransfer"));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(dialog(), 10000);
        QCOMPARE(m_screen->dialogTitle(), QStringLiteral("Transferir itens"));
        QCOMPARE(m_screen->shell()->options().subtitle,
                 std::optional<QString>(QStringLiteral("Escolha a mesa de destino e as quantidades")));
        // The cancelled item is left out.
        QCOMPARE(dialog()->list()->count(), 3);
        // Row 1 is item 5002, with sequence 2 and quantity 3, so the badge shows the sequence. Had
        // the cancelled item stayed in, row 1 would show 9.
        QCOMPARE(dialog()->list()->badgeTextOf(1), QStringLiteral("2"));
        QCOMPARE(dialog()->originSlot()->label(), QStringLiteral("ORIGEM"));
        QCOMPARE(dialog()->destinationSlot()->label(), QStringLiteral("DESTINO"));
        // The origin is fixed by the table the screen was opened on; the destination is the slot
        // the operator can change.
        QVERIFY(!dialog()->originSlot()->hasAction());
        QVERIFY(dialog()->destinationSlot()->hasAction());
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("destination");  // shown in the dialog at the end; -1: none
        QTest::addColumn<bool>("open");         // the dialog is still open at the end

        // Table 7 is the origin, so the second pick gives a notice and the dialog goes on showing
        // 12.
        QTest::newRow("picking the origin keeps the earlier destination")
            << QStringList{QStringLiteral("pick 12"), QStringLiteral("pick 7")}
            << QStringList{QStringLiteral("Escolha uma mesa diferente da origem / ")} << 12 << true;
        // The block on table 5 is checked at confirmation, not when it is picked, so the refused
        // table remains as the shown destination.
        QTest::newRow("a table in closing is taken, then refused")
            << QStringList{QStringLiteral("pick 5"), QStringLiteral("plus 0"), QStringLiteral("confirm")}
            << QStringList{QStringLiteral("A mesa de destino não pode estar em fechamento / ")} << 5 << true;
        QTest::newRow("no destination") << QStringList{QStringLiteral("plus 0"), QStringLiteral("confirm")}
                                        << QStringList{QStringLiteral("Escolha a mesa de destino / ")} << -1 << true;
        // Quantities start at 0, so confirming without a single "plus" chooses no item.
        QTest::newRow("every quantity at 0")
            << QStringList{QStringLiteral("pick 12"), QStringLiteral("confirm")}
            << QStringList{QStringLiteral("Escolha pelo menos um item / ")} << 12 << true;
        QTest::newRow("0 typed in the picker picks nothing")
            << QStringList{QStringLiteral("type 0"), QStringLiteral("esc")} << QStringList{} << -1 << true;
        // The dialog is gone at the end, so the -1 is not compared in this row or the next.
        QTest::newRow("Esc") << QStringList{QStringLiteral("pick 12"), QStringLiteral("plus 0"), QStringLiteral("esc")}
                             << QStringList{} << -1 << false;
        QTest::newRow("Cancelar")
            << QStringList{QStringLiteral("pick 12"), QStringLiteral("plus 0"), QStringLiteral("cancel")}
            << QStringList{} << -1 << false;
    }

    // What the dialog refuses, and the ways out that send nothing.
    void refusals()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, notices);
        QFETCH(int, destination);
        QFETCH(bool, open);
        QVERIFY(openDialog());
        for (const QString &step : steps) {
            run(step);
            // A failed QVERIFY inside run() returns from run() alone; without this check the loop
            // would go on with the next step on a dialog that may not be there.
            if (QTest::currentTestFailed())
                return;
        }
        if (steps.last() == QLatin1String("esc") && open) {
            // Esc closed the picker, not the transfer.
            QTRY_VERIFY(!picker() && dialog());
        }
        QTRY_COMPARE(m_screen->notices(), notices);
        // The checks below include things that must not happen, and those cannot be polled for;
        // the pause gives a late request or a closing dialog time to show.
        QTest::qWait(100);
        QCOMPARE(bool(dialog()), open);
        if (open) {
            // A dialog without a destination counts as -1, the value the rows use for none.
            QCOMPARE(dialog()->destination() ? dialog()->destination()->number() : -1, destination);
            if (destination >= 0) {
                // The slot must also display the tile of that table, not just hold its number.
                auto *tile = qobject_cast<TableCardWidget *>(dialog()->destinationSlot()->content());
                QVERIFY(tile);
                QCOMPARE(tile->table().number(), destination);
            }
        } else {
            QVERIFY(!m_screen->shell());
        }
        QVERIFY(transfers().isEmpty());
        // These refusals come before the supervisor is asked, so an incomplete transfer costs no
        // prompt.
        QVERIFY(m_screen->asked().isEmpty());
    }

    void transfersTheChosenItems_data()
    {
        QTest::addColumn<bool>("busyDestination");
        QTest::newRow("to a busy table") << true;
        QTest::newRow("to a free table: its number alone") << false;
    }

    // Quantities 2, 0 and 1: two items in list order, under the supervisor's tokens.
    void transfersTheChosenItems()
    {
        QFETCH(bool, busyDestination);
        // Index 1 is the sale of table 12; without it the table is free and just its number is
        // known.
        if (!busyDestination)
            office().state()["vendas"].erase(1);
        QVERIFY(openDialog());
        // Row 0 is raised twice and row 2 once, giving 2 of item 5001 and 1 of item 5003. Row 1,
        // item 5002, stays at 0 and must be absent from the request.
        for (const QString &step : {QStringLiteral("pick 12"), QStringLiteral("plus 0"), QStringLiteral("plus 0"),
                                    QStringLiteral("plus 2")})
            run(step);
        office().clearRequests();
        // Created right before the confirmation, so that changes announced while the page was
        // loading are not counted.
        QSignalSpy listNotices(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed);
        run(QStringLiteral("confirm"));
        QTRY_COMPARE(m_screen->notices(), QStringList{QStringLiteral("Itens transferidos / 2 item(ns) para a mesa 012")});
        // The prompt names the tables by plain number, 7 and 12, while the notice above pads the
        // destination to 012.
        QCOMPARE(m_screen->asked(), QStringList{QStringLiteral("Transferir itens da mesa 7 para 12")});
        QCOMPARE(transfers().size(), 1);
        const Json body = transfers()[0].json();
        // jsonText keeps the JSON quotes, so this also fixes the type: the table number travels as
        // the string "12", unpadded.
        QCOMPARE(test::jsonText(body.value("numeroMesaDestino", Json())), QStringLiteral(R"("12")"));
        QStringList sent;
        for (const Json &item : body["listaItens"])
            sent << test::jsonText(item.value("id", Json())) + QLatin1Char(' ') + test::jsonText(item.value("qtdeTransferir", Json()));
        // Compares ids, quantities and order in one go; "2.0" shows that the quantity is sent as a
        // decimal number.
        QCOMPARE(sent, (QStringList{QStringLiteral("5001 2.0"), QStringLiteral("5003 1.0")}));
        QCOMPARE(transfers()[0].queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("lib-CANCITEMVENDA-1")});
        // No sale is opened by the station for the destination.
        QVERIFY(office().requestsTo("POST", QStringLiteral("/vendas/venda")).isEmpty());
        // The sale screen is told to read the sale's sent items again.
        QCOMPARE(listNotices.size(), 1);
        QVERIFY(!m_screen->shell());
    }

    void sendsNothingUnlessDone_data()
    {
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QString>("failure");  // the dialog title shown; empty: nothing
        QTest::newRow("the supervisor refuses") << false << QString();
        QTest::newRow("the back office refuses") << true << QStringLiteral("Não foi possível transferir os itens");
    }

    void sendsNothingUnlessDone()
    {
        QFETCH(bool, grant);
        QFETCH(QString, failure);
        if (!grant)
            m_screen->answerPrompts(std::nullopt);
        // Scripted for both rows. Where the supervisor refuses, the reply goes unused, because no
        // transfer may be posted at all.
        office().script("POST", kTransfer, {.reply = FakeReply::json(500, Json{{"message", "Mesa bloqueada"}})});
        QVERIFY(openDialog());
        for (const QString &step : {QStringLiteral("pick 12"), QStringLiteral("plus 0")})
            run(step);
        office().clearRequests();
        QSignalSpy listNotices(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed);
        run(QStringLiteral("confirm"));
        // Both rows ask the supervisor exactly once; they part after the answer.
        QTRY_COMPARE(m_screen->asked().size(), 1);
        if (!failure.isEmpty()) {
            QTRY_COMPARE(m_screen->dialogTitle(), failure);
            QCOMPARE(transfers().size(), 1);
            m_screen->press(Qt::Key_Escape);
        } else {
            // Nothing visible marks a request that was not sent, so the test waits a moment before
            // finding the record empty.
            QTest::qWait(200);
            QVERIFY(transfers().isEmpty());
        }
        // One Escape dismissed the error; that no shell remains shows the transfer dialog is not
        // left open behind it.
        QTRY_VERIFY(!m_screen->shell());
        QTest::qWait(100);
        QCOMPARE(m_screen->notices(), QStringList());
        // The items did not move, so the sale screen must not be told to read them again.
        QCOMPARE(listNotices.size(), 0);
    }

    void allItemsCancelled()
    {
        // Changed before the page is opened, so the screen loads a sale whose items are all
        // cancelled. The transfer then answers F11 with a notice instead of an empty dialog.
        for (Json &item : office().state()["vendaItens"])
            item["cancelado"] = true;
        m_page = m_screen->open(test::tableSeven());
        QVERIFY(m_page);
        m_screen->press(Qt::Key_F11);
        QTRY_COMPARE(m_screen->notices(), QStringList{QStringLiteral("Nenhum item para transferir / ")});
        QVERIFY(!m_screen->shell());
    }

    // Saves three pictures of the dialog: as opened, with a destination and quantities in the
    // light theme, and the same state in the dark theme.
    void grabs()
    {
        QVERIFY(openDialog());
        QTest::qWait(300);
        QVERIFY(test::saveGrab(m_screen->shell(), QStringLiteral("item_transfer_dialog_empty_light.png")));
        for (const QString &step : {QStringLiteral("pick 12"), QStringLiteral("plus 0"), QStringLiteral("plus 2")})
            run(step);
        QTest::qWait(300);
        QVERIFY(test::saveGrab(m_screen->shell(), QStringLiteral("item_transfer_dialog_light.png")));
        TavroTheme::instance().setDarkMode(true);
        // Waits for each button to be drawn in the background its current look asks for; a picture
        // taken sooner could still show colours of the light theme.
        for (AppTintedButton *button : m_screen->shell()->findChildren<AppTintedButton *>())
            QTRY_COMPARE(button->drawnLook().background, button->look().background);
        QTest::qWait(300);
        QVERIFY(test::saveGrab(m_screen->shell(), QStringLiteral("item_transfer_dialog_dark.png")));
        TavroTheme::instance().setDarkMode(false);
    }
};

QTEST_MAIN(TestItemTransfer)
#include "tst_item_transfer.moc"
