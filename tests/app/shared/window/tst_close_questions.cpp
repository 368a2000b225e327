/*
 * Tests the questions asked when a window with intercepted close is closed, using a real
 * navigator, window manager and listener. A typical test closes the window, waits until the
 * listener has put a question on top of the route stack, answers it, and checks the window, the
 * stack and the fiscal dialog flag. While that flag holds a route, the question is about closing
 * the issuance dialog; otherwise it is about closing the application. The flag and the navigator
 * key are global, so a fresh navigator is attached before each test and the flag is cleared after
 * it.
 */
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/window/fiscal_dialog_flag.h"
#include "app/core/window/window_manager.h"
#include "app/shared/window/close_question_dialog.h"
#include "app/shared/window/my_window_listener.h"
#include "design/theme/tavro_theme.h"
#include "support/real_look.h"
#include "support/async_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vorda;

class TestCloseQuestions : public QObject {
    Q_OBJECT

private:
    // Owns the navigator through the widget tree. The manager is given a plain pointer to this
    // window.
    std::unique_ptr<QWidget> m_window;
    // Deleted together with m_window, so it is valid only from init() to cleanup().
    NavigatorState *m_nav = nullptr;
    std::unique_ptr<WindowManager> m_manager;

    // The question on top, once the close action has opened it.
    CloseQuestionDialog *question() const
    {
        // The result is also null when some other dialog is on top, so question() serves both to
        // wait for the question and to show that it has gone.
        Route *top = m_nav->topRoute();
        return top ? qobject_cast<CloseQuestionDialog *>(top->content()) : nullptr;
    }

    // Waits up to 2 seconds, since the question may appear after close() has returned. A question
    // already on top ends the wait at once, so this cannot show that a second one was opened.
    void userCloses()
    {
        m_window->close(); // intercepted: the listener asks
        QVERIFY(QTest::qWaitFor([&] { return question() != nullptr; }, 2000));
    }

    // The navigator takes ownership of the route. The raw pointer is read before the move, which
    // empties the unique_ptr, and may be used only while the route lives.
    Route *pushDialog(const QString &text)
    {
        // The text is captured by value because the builder may run after the argument is gone.
        auto route = Route::dialog([text] { return new QLabel(text); });
        Route *raw = route.get();
        [[maybe_unused]] auto result = m_nav->push(std::move(route));
        return raw;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // Leaves one route, /home/, on the stack, so the route counts in the tests start from 1.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_nav = new NavigatorState(m_window.get());
        layout->addWidget(m_nav);
        m_nav->setRouteTable({{QStringLiteral("/home/"), [] { return new QLabel("home"); }}});
        [[maybe_unused]] auto home = m_nav->pushNamed(QStringLiteral("/home/"));
        // The listener receives only the window manager; it reaches the navigator through this
        // global key.
        kGlobalKeyNavigator().attach(m_nav);
        m_manager = std::make_unique<WindowManager>(m_window.get());
        // With interception on, close() leaves the window open and the decision to the listener.
        m_manager->setPreventClose(true);
        m_manager->addListener(std::make_shared<MyWindowListener>(m_manager.get()));
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The flag refers to a route inside the window and the manager to the window itself, so both
    // let go before the window is deleted.
    void cleanup()
    {
        fiscalDialogOpen().clear();
        m_manager.reset();
        m_window.reset();
    }

    void questionTexts_data()
    {
        QTest::addColumn<bool>("fiscal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("close confirmation")
            << false << "Confirmar Fechamento" << "Tem certeza que deseja fechar o Tavro Vorda?"
            << "FECHAR";
        QTest::newRow("fiscal dialog open")
            << true << "Dialog de NFCe Aberto"
            << "Você está com o dialog de NFCe aberto para emissão de nota. Deseja fechar o "
               "dialog de NFCe?"
            << "FECHAR EMISSÃO";
    }
    void questionTexts()
    {
        QFETCH(bool, fiscal);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        // An ordinary dialog is enough here: the flag selects the question, not the content of the
        // dialog.
        if (fiscal)
            fiscalDialogOpen().set(pushDialog("emissão"));
        userCloses();
        CloseQuestionDialog *dialog = question();
        QCOMPARE(dialog->title(), title);
        QCOMPARE(dialog->text(), text);
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("CANCELAR"));
        QCOMPARE(dialog->confirmButton()->text(), confirm);
        // An alpha of B8 is 184 of 255, so the barrier covers about 72 % of what lies below with
        // the colour 101828.
        QCOMPARE(m_nav->topRoute()->barrierColor().rgba(), 0xB8101828u);
        QVERIFY(!m_nav->topRoute()->barrierDismissible());
        // For a look at it, in both themes: the build folder, never the repository.
        for (const bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            // Lets pending restyling and repainting run before the grab.
            QCoreApplication::processEvents();
            QVERIFY(test::saveGrab(m_window.get(), QStringLiteral("close_question_%1_%2.png")
                                                       .arg(fiscal ? "fiscal" : "confirmation",
                                                            dark ? "dark" : "light")));
        }
        // The theme object outlives this test, and the loop ended with dark mode on.
        TavroTheme::instance().setDarkMode(false);
    }

    void escapeAndClickOutside_data()
    {
        QTest::addColumn<bool>("fiscal");
        QTest::newRow("close confirmation") << false;
        QTest::newRow("fiscal dialog open") << true;
    }
    void escapeAndClickOutside()
    {
        QFETCH(bool, fiscal);
        Route *issuance = fiscal ? pushDialog("emissão") : nullptr;
        if (fiscal)
            fiscalDialogOpen().set(issuance);
        // Taken after the optional issuance dialog was pushed: 1 in the plain row, 2 in the fiscal
        // one.
        const std::size_t routesBefore = m_nav->routes().size();
        userCloses();
        Route *questionRoute = m_nav->topRoute();
        // The parent of the content also covers the area around the dialog, so a point near its
        // corner is outside the question.
        QWidget *layer = questionRoute->content()->parentWidget();

        // A click outside does nothing.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(m_nav->contains(questionRoute));

        // Esc answers false: nothing else happens.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!m_nav->contains(questionRoute));
        // Gives the listener time to act on the answer; a false taken for a yes would show in the
        // checks below.
        QTest::qWait(20);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_nav->routes().size(), routesBefore);
        // In the fiscal row the flag stays set, because the issuance dialog is still open.
        QCOMPARE(fiscalDialogOpen().isSet(), fiscal);
    }

    // Cancelling must also leave interception on, so that the next close action asks again.
    void cancelKeepsTheWindow()
    {
        userCloses();
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(!question());
        QVERIFY(m_window->isVisible());
        QVERIFY(m_manager->isPreventClose());
    }

    // Interception has to be off for the confirmed close to get through, which the last check
    // confirms.
    void confirmClosesTheWindow()
    {
        userCloses();
        QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 2000));
        QVERIFY(!m_manager->isPreventClose());
    }

    // The second close is made directly because userCloses() would return on the question already
    // shown. The three routes are /home/ and two questions.
    void eachCloseActionAsksItsOwnQuestion()
    {
        userCloses();
        m_window->close();
        QVERIFY(QTest::qWaitFor([&] { return m_nav->routes().size() == 3; }, 2000));
    }

    // Without an attached navigator there is nowhere to put a question. The close is still
    // intercepted, so the window stays open with /home/ as its only route.
    void withoutNavigatorNothingHappens()
    {
        kGlobalKeyNavigator().detach(m_nav);
        m_window->close();
        QTest::qWait(20);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
    }

    // "FECHAR EMISSÃO" closes the issuance dialog and what was opened over it, not just
    // the topmost route.
    void closeIssuanceRemovesTheIssuanceDialog()
    {
        // From the bottom the stack becomes /home/, this dialog, the issuance dialog, the one over
        // it and then the question. Confirming must leave the first two.
        Route *below = pushDialog("abaixo");
        Route *issuance = pushDialog("emissão");
        fiscalDialogOpen().set(issuance);
        // Created after set(), so the single change counted below is the clearing of the flag.
        QSignalSpy flagChanged(&fiscalDialogOpen(), &FiscalDialogFlag::changed);
        Route *over = pushDialog("sobre a emissão");
        over->setPopGuard([] { return false; }); // a loading overlay refuses Esc and back
        // A QPointer becomes null when its object is deleted, so the checks below hold whether a
        // removed route is already deleted or still awaits deletion.
        QPointer<Route> issuanceGuard(issuance);
        QPointer<Route> overGuard(over);

        userCloses();
        QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !fiscalDialogOpen().isSet(); }, 2000));
        QCOMPARE(m_nav->topRoute(), below);
        QVERIFY(!issuanceGuard || !m_nav->contains(issuanceGuard));
        QVERIFY(!overGuard || !m_nav->contains(overGuard));
        QCOMPARE(flagChanged.count(), 1);
        QVERIFY(m_window->isVisible());
        QVERIFY(m_manager->isPreventClose());

        // The next close action asks the plain close confirmation.
        userCloses();
        QCOMPARE(question()->title(), QStringLiteral("Confirmar Fechamento"));
    }

    // The test does not clear the flag itself: popping the route that it holds must empty it and
    // leave no stale pointer behind.
    void flagClearsWhenTheIssuanceDialogCloses()
    {
        Route *issuance = pushDialog("emissão");
        fiscalDialogOpen().set(issuance);
        QVERIFY(fiscalDialogOpen().isSet());
        KNavigator<>().pop();
        QVERIFY(!fiscalDialogOpen().isSet());
        QVERIFY(!fiscalDialogOpen().issuanceRoute());
    }
};

QTEST_MAIN(TestCloseQuestions)
#include "tst_close_questions.moc"
