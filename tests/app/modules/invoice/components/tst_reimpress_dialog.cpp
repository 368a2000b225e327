// The production reprint against the fake back office: the sale's items without the
// cancelled ones, the check that something was chosen, the posted choice byte for byte
// and what the operator is told afterwards.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/modules/invoice/components/reimpress_dialog.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

namespace {

// The request paths in reprints() and aRefusedReprintIsShown() and the expected body spell out 55
// as well, so a new value has to be changed there too.
constexpr qint64 kSaleId = 55;

// The sequence also ends up in the description: saleItem(5002, 2, 102, false) gives product 102,
// "Item 2", with the default quantity 2.
Json saleItem(qint64 id, qint64 sequence, qint64 product, bool cancelled, double quantity = 2)
{
    return Json{{"id", id},           {"orcamentoId", kSaleId}, {"sequencia", sequence},   {"produtoId", product},
                {"descricao", "Item " + std::to_string(sequence)}, {"quantidade", quantity}, {"unidadeId", 1},
                {"valorUnitario", 12.5}, {"valorAdicionais", 0.0}, {"cancelado", cancelled}};
}

TableModel tableOfSale()
{
    Orcamento sale;
    sale.id = kSaleId;
    sale.tipoPedido = 5;
    return TableModel(sale, TableStatus::busy, 7, 5);
}

using test::Finished;
using test::track;

} // namespace

// Each test starts from the station, sale and window built in init(). It adjusts the office's
// state if needed, calls open(), works the dialog with real clicks and keys, and then checks the
// overlay, the finished flag and the requests the office recorded.
class TestReimpressDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    AppDialogShell *shell() const
    {
        return test::topDialog(m_window.navigator);
    }
    // Null when no dialog is open and also when the top dialog is of another kind. The refused
    // reprint relies on this to tell the error dialog from the reprint dialog.
    ReimpressDialogContent *content() const
    {
        return shell() ? shell()->findChild<ReimpressDialogContent *>() : nullptr;
    }
    // Looks in the navigator's overlay layer and not in the dialog, so a notice can still be found
    // after the dialog has closed.
    QList<TavroToast *> notices() const
    {
        return m_window.navigator->overlayLayer()->findChildren<TavroToast *>();
    }
    QList<FakeRequest> reprints() const
    {
        return m_station->office->requestsTo("POST", QStringLiteral("/vendas/venda/55/reimprimirProducao"));
    }

    // Starts the reprint and waits until its items are shown (or found empty).
    std::shared_ptr<Finished> open()
    {
        // Shared with the tracked task, because the dialog ends long after open() has returned and
        // the test reads the flag then.
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(onReimpressDialog(tableOfSale()), finished);
        // QTRY_VERIFY leaves its function with a bare return, which open() cannot do because it
        // returns a value. The void lambda takes that return, so after a failed wait open() still
        // hands back the flag.
        [&] {
            QTRY_VERIFY(content());
            // The content must exist before this line dereferences it. Leaving the loading state
            // is not enough either, so the fade is waited for next, before anything is clicked or
            // grabbed.
            QTRY_VERIFY(content()->itemsView()->state() != AppAsyncBuilderBase::State::loading);
            QTRY_VERIFY(!content()->itemsView()->isFading());
        }();
        return finished;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // The theme is one shared instance and listsTheItemsThatAreNotCancelled() leaves it dark,
        // so every test sets it back to light.
        TavroTheme::instance().setDarkMode(false);
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        office().state()["vendas"] = Json::array(
            {Json{{"id", kSaleId}, {"empresaId", 1}, {"tipoPedido", 5}, {"numeroMesa", "007"}, {"situacao", 1}}});
        // Three items, none cancelled. Tests that need another mix change this state before
        // open(), since the dialog loads its items when it opens.
        office().state()["vendaItens"] = Json::array(
            {saleItem(5001, 1, 101, false), saleItem(5002, 2, 102, false), saleItem(5003, 3, 103, false)});
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}},
                                             QSize(1280, 820));
        QVERIFY(test::activateWindow(m_window));
        // Drops whatever signing in and opening the window sent, so that noTableDoesNothing() can
        // demand an entirely empty request list.
        office().clearRequests();
    }

    void cleanup()
    {
        // Reverse order of init(): the window and its widgets go while the station still exists.
        m_window.window.reset();
        m_station.reset();
    }

    void listsTheItemsThatAreNotCancelled()
    {
        office().state()["vendaItens"][0]["cancelado"] = true;
        // An item without the flag counts as not cancelled. With item 1 cancelled, items 2 and 3
        // remain, hence the count of 2.
        office().state()["vendaItens"][2].erase("cancelado");
        auto finished = open();
        QCOMPARE(shell()->options().title, QStringLiteral("Reimprimir produção"));
        QCOMPARE(shell()->options().subtitle, std::optional<QString>(QStringLiteral("Informe as quantidades a reimprimir")));
        InvoiceItemQuantityList *list = content()->list();
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        // The badges carry the item's sequence, not its row: rows 0 and 1 show 2 and 3. The
        // quantity is 2 in both, so it could not give the "3".
        QCOMPARE(list->badgeTextOf(0), QStringLiteral("2"));
        QCOMPARE(list->badgeTextOf(1), QStringLiteral("3"));
        QVERIFY(test::saveGrab(shell(), QStringLiteral("reimpress_dialog_light.png")));
        // Switched while the dialog is open, so the second picture shows widgets that were
        // restyled and not built anew.
        TavroTheme::instance().setDarkMode(true);
        // The buttons move to the new theme's look over a short animation.
        for (AppTintedButton *button : shell()->findChildren<AppTintedButton *>())
            QTRY_COMPARE(button->drawnLook().background, button->look().background);
        QVERIFY(test::saveGrab(shell(), QStringLiteral("reimpress_dialog_dark.png")));
        QTest::mouseClick(content()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(finished->done);
    }

    void allCancelledShowsTheEmptyState()
    {
        for (Json &item : office().state()["vendaItens"])
            item["cancelado"] = true;
        auto finished = open();
        // open() returns for any state other than loading, so the empty state has to be checked
        // here.
        QCOMPARE(content()->itemsView()->state(), AppAsyncBuilderBase::State::empty);
        auto *empty = content()->findChild<EmptyStateView *>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), QStringLiteral("Nenhum item para reimprimir"));
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
        QVERIFY(reprints().isEmpty());
    }

    void nothingChosenKeepsTheDialog()
    {
        auto finished = open();
        // Every quantity is still 0 at this point, so confirming must only bring up the notice.
        QTest::mouseClick(content()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(notices().size(), 1);
        QCOMPARE(notices().front()->title(), QStringLiteral("Escolha pelo menos um item"));
        QCOMPARE(notices().front()->color(), QColor::fromRgba(0xFFD97706));
        QVERIFY(content());
        QVERIFY(!finished->done);
        // Going up and back to 0 is still nothing chosen.
        QTest::mouseClick(content()->list()->plusOf(1), Qt::LeftButton);
        QTest::mouseClick(content()->list()->minusOf(1), Qt::LeftButton);
        QTest::mouseClick(content()->confirmButton(), Qt::LeftButton);
        QVERIFY(content());
        QTest::mouseClick(content()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(finished->done);
        QVERIFY(reprints().isEmpty());
    }

    void postsEveryListedItemInOrder()
    {
        // Stored before the dialog opens and waited for. The posted settings must then carry 3 for
        // the left margin, while the two margins not set here go out as 0.
        test::waitFor(Memory1::write(Keys::impressoraMargemEsquerda, Json(3)));
        auto finished = open();
        // One click raises row 1 from 0 to 1, so item 5002 is posted with 1.0. The untouched items
        // are still sent, with 0.0.
        QTest::mouseClick(content()->list()->plusOf(1), Qt::LeftButton);
        QTest::mouseClick(content()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(finished->done);
        QCOMPARE(reprints().size(), 1);
        // Compared as raw bytes, so key order, missing spaces and number form all count:
        // quantities are written as 0.0, margins as 0.
        QCOMPARE(reprints().front().body,
                 QByteArray(R"({"orcamentoId":55,"listaReimpressao":[)"
                            R"({"orcamentoItemId":5001,"produtoId":101,"quantidadeInformada":0.0},)"
                            R"({"orcamentoItemId":5002,"produtoId":102,"quantidadeInformada":1.0},)"
                            R"({"orcamentoItemId":5003,"produtoId":103,"quantidadeInformada":0.0}],)"
                            R"("configuracaoRelatorio":{"impressoraMargemDireita":0,"impressoraMargemEsquerda":3,)"
                            R"("impressoraMargemTopo":0}})"));
        QTRY_VERIFY(!notices().isEmpty());
        QCOMPARE(notices().back()->title(), QStringLiteral("Reimpressão enviada"));
    }

    void aRefusedReprintIsShown()
    {
        // Scripted before the confirm click, so the POST meets the 500 reply and its message.
        office().script("POST", QStringLiteral("/vendas/venda/55/reimprimirProducao"),
                        {.reply = FakeReply::json(500, Json{{"message", "Impressora da cozinha offline"}})});
        auto finished = open();
        // Something must be chosen, or the check for an empty choice would stop the flow before
        // any request.
        QTest::mouseClick(content()->list()->allOf(0), Qt::LeftButton);
        QTest::mouseClick(content()->confirmButton(), Qt::LeftButton);
        // The failure is shown in the error dialog titled by the reprint; no success notice.
        QTRY_VERIFY(shell() && !content());
        QCOMPARE(shell()->header()->titleText()->text(), QStringLiteral("Não foi possível reimprimir"));
        // Exactly one request: a refused reprint is not sent again by itself.
        QCOMPARE(reprints().size(), 1);
        for (TavroToast *toast : notices())
            QVERIFY(toast->title() != QStringLiteral("Reimpressão enviada"));
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
    }

    void escapeLeavesWithoutARequest()
    {
        auto finished = open();
        // A quantity is chosen first, so the empty request list shows that Escape discards a real
        // choice.
        QTest::mouseClick(content()->list()->plusOf(0), Qt::LeftButton);
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
        QVERIFY(reprints().isEmpty());
    }

    void noTableDoesNothing()
    {
        // Awaited directly instead of through open(), which would wait for a dialog that must not
        // appear.
        test::waitFor(onReimpressDialog(std::nullopt));
        QVERIFY(!shell());
        // Checks all requests and not just reprints(), so even loading the items would fail the
        // test.
        QVERIFY(office().requests().isEmpty());
    }

};

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestReimpressDialog)
#include "tst_reimpress_dialog.moc"
