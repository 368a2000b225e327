/*
 * Drives a real navigator inside a shown window and checks what a caller sees of it: route
 * results, stack size, focus, key delivery, mouse blocking and painting. Before each test a new
 * window gets a navigator with two named pages, is made active and has the home page pushed, so a
 * test starts with one route. Dialogs then go on top, either through KNavigator, which reaches the
 * navigator by the global key, or directly through m_nav. A push hands back a task that ends when
 * its route leaves the stack, so tests keep the task, close the route, and only then wait.
 */
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/kpages.h"
#include "app/core/navigation/navigator_state.h"
#include "support/async_wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vorda;

namespace {

// A page with a text field and a button, so focus and typing can be followed.
struct TestPage : QWidget {
    // The children are created with this page as parent, so they die with it. The field is the
    // first child that takes the focus by Tab, and tests expect a newly pushed dialog to focus it.
    explicit TestPage(const QString &title)
    {
        auto *layout = new QVBoxLayout(this);
        label = new QLabel(title, this);
        field = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("Botão"), this);
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addWidget(button);
    }
    QLabel *label;
    QLineEdit *field;
    QPushButton *button;
};

// The title is captured by value, so the factory stays usable after this call has returned,
// whenever the route builds its content.
std::unique_ptr<Route> dialogRoute(const QString &title, bool dismissible = true)
{
    return Route::dialog([title] { return new TestPage(title); }, dismissible);
}

// The cast is unchecked: it holds because the routes in this test build a TestPage. Call it once
// the route has been pushed, as the tests do, so that the content exists.
TestPage *pageOf(Route *route)
{
    return static_cast<TestPage *>(route->content());
}

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through Qt's parent chain, so it must not be deleted here. It dangles once
    // the window is reset, until cleanup() clears it.
    NavigatorState *m_nav = nullptr;

    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The
    // caller may use it while the route is on the stack. The result task is dropped because no
    // test waits for a page's result.
    Route *pushPage(const QString &name)
    {
        auto route = m_nav->namedRoute(name);
        Route *raw = route.get();
        [[maybe_unused]] auto task = m_nav->push(std::move(route));
        return raw;
    }

private Q_SLOTS:
    // The order matters: the route table must be set before a named page is pushed, and the window
    // must be active before focus is checked, because QApplication::focusWidget() reports nothing
    // for an inactive window.
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_nav = new NavigatorState(m_window.get());
        layout->addWidget(m_nav);
        m_nav->setRouteTable({
            {QStringLiteral("/home/"), [] { return new TestPage(QStringLiteral("Home")); }},
            {QStringLiteral("/login/"), [] { return new TestPage(QStringLiteral("Login")); }},
        });
        // KNavigator takes no navigator argument; this attachment is what lets it find m_nav.
        kGlobalKeyNavigator().attach(m_nav);
        m_window->resize(800, 600);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        pushPage(QStringLiteral("/home/"));
    }

    // Destroying the window destroys the navigator too, and the global key must then hold no
    // state, or the next test would start with a stale one. After a test that has already reset
    // the window, the reset here does nothing.
    void cleanup()
    {
        m_window.reset();
        m_nav = nullptr;
        QVERIFY(!kGlobalKeyNavigator().currentState());
    }

    void routeNames_data()
    {
        QTest::addColumn<Kpages>("page");
        QTest::addColumn<QString>("name");
        QTest::newRow("home") << Kpages::home << "/home/";
        QTest::newRow("initial") << Kpages::initial << "/initial/";
        QTest::newRow("login") << Kpages::login << "/login/";
        QTest::newRow("cashDesk keeps its case") << Kpages::cashDesk << "/cashDesk/";
    }
    void routeNames()
    {
        QFETCH(Kpages, page);
        QFETCH(QString, name);
        QCOMPARE(Router::route(page), name);
        // The name without its slashes is the enum text: "/home/" has 6 characters, so mid(1, 4)
        // gives "home" and the expected text is "Kpages.home".
        QCOMPARE(enumText(page), QStringLiteral("Kpages.") + name.mid(1, name.size() - 2));
    }

    void navigatorMissingThrows()
    {
        // The window and navigator still exist; only the key lets go. The failure must therefore
        // come from constructing KNavigator, before any push or pop.
        kGlobalKeyNavigator().detach(m_nav);
        try {
            KNavigator<bool> navigator;
            QFAIL("no failure without a navigator");
        } catch (const NavigatorMissing &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Navigator needs state!"));
        }
    }

    // A pop with a value reaches the waiter as that value, and a pop without one as an empty
    // optional, so a caller can tell "answered false" from "closed without an answer".
    void pushGivesResultWhenPopped()
    {
        auto first = KNavigator<bool>().push(dialogRoute("a"));
        QCOMPARE(m_nav->routes().size(), std::size_t(2));
        KNavigator<bool>().pop(true);
        QCOMPARE(test::waitFor(std::move(first)), std::optional<bool>(true));

        auto second = KNavigator<bool>().push(dialogRoute("b"));
        KNavigator<bool>().pop();
        QCOMPARE(test::waitFor(std::move(second)), std::optional<bool>());
        QCOMPARE(m_nav->routes().size(), std::size_t(1));

        // The last route stays.
        KNavigator<bool>().pop(true);
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
    }

    // The pop itself goes through; the mismatch between bool and QString surfaces where the pusher
    // waits, so the exception is expected from waitFor.
    void resultOfAnotherTypeFails()
    {
        auto task = KNavigator<bool>().push(dialogRoute("a"));
        KNavigator<QString>().pop(QStringLiteral("texto"));
        QVERIFY_THROWS_EXCEPTION(RouteResultTypeMismatch, test::waitFor(std::move(task)));
    }

    // The stack is home, issuance, above. Removing the middle route must take the top one with it
    // and leave 1 route, and both waiters end with no value.
    void removeTakesRouteAndThoseAbove()
    {
        TestPage *home = pageOf(m_nav->topRoute());
        home->field->setFocus();
        QCOMPARE(QApplication::focusWidget(), home->field);

        auto issuance = dialogRoute("emissão");
        Route *issuanceRoute = issuance.get();
        auto issuanceResult = KNavigator<bool>().push(std::move(issuance));
        auto above = dialogRoute("por cima");
        above->setPopGuard([] { return false; }); // like the loading overlay
        auto aboveResult = KNavigator<bool>().push(std::move(above));
        // The spy has to be connected before the removal, which emits the signal.
        QSignalSpy removed(issuanceRoute, &Route::removed);

        KNavigator<>().remove(issuanceRoute);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(m_nav->routes().size(), std::size_t(1));
        QCOMPARE(test::waitFor(std::move(issuanceResult)), std::optional<bool>());
        QCOMPARE(test::waitFor(std::move(aboveResult)), std::optional<bool>());
        // The page gets back the widget that had the focus.
        QCOMPARE(QApplication::focusWidget(), home->field);
    }

    // The dialog's waiter must end although nobody popped it. The one route left is both front and
    // top, so its content has to be visible.
    void removeAllAndPushLeavesOnlyTheNewRoute()
    {
        auto dialog = KNavigator<bool>().push(dialogRoute("a"));
        auto login = KNavigator<>().removeAllAndPush(Kpages::login);
        QCOMPARE(test::waitFor(std::move(dialog)), std::optional<bool>());
        const auto routes = m_nav->routes();
        QCOMPARE(routes.size(), std::size_t(1));
        QCOMPARE(routes.front()->name(), QStringLiteral("/login/"));
        QCOMPARE(pageOf(routes.front())->label->text(), QStringLiteral("Login"));
        QVERIFY(routes.front()->content()->isVisible());
    }

    // Both routes bind F5 to separate counters, which shows whose map a key reached.
    void onlyTopRouteGetsKeys()
    {
        Route *home = m_nav->topRoute();
        int homeKeys = 0;
        home->keys().bind(Qt::Key_F5, [&] { ++homeKeys; });
        TestPage *homePage = pageOf(home);
        homePage->field->setFocus();

        auto dialog = dialogRoute("topo");
        Route *top = dialog.get();
        int topKeys = 0;
        top->keys().bind(Qt::Key_F5, [&] { ++topKeys; });
        auto result = m_nav->push(std::move(dialog));
        TestPage *topPage = pageOf(top);
        QCOMPARE(QApplication::focusWidget(), topPage->field);

        // Keys aimed at the lower route go to the top route's map and nowhere else.
        QTest::keyClick(homePage->field, Qt::Key_F5);
        QTest::keyClicks(homePage->field, "abc");
        QCOMPARE(homeKeys, 0);
        QCOMPARE(topKeys, 1);
        QCOMPARE(homePage->field->text(), QString());
        // The lower route's widgets cannot take the focus while covered.
        homePage->field->setFocus();
        QVERIFY(QApplication::focusWidget() != homePage->field);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(topKeys, 2);

        // The pop must give the focus back to the home page, since the next key goes to whatever
        // widget has it. The same F5 now counts for home, and the top counter stays at 2.
        m_nav->pop();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(homeKeys, 1);
        QCOMPARE(topKeys, 2);
    }

    // With the field focused, A is text and is typed instead of firing its binding, while F2 and
    // Return produce no text for the field and do fire. Qt reports the keypad key as Key_Enter, so
    // the Key_Return binding runs once for the two presses.
    void bindingYieldsToTextInput()
    {
        Route *home = m_nav->topRoute();
        int letters = 0;
        int functionKeys = 0;
        int enters = 0;
        home->keys().bind(Qt::Key_A, [&] { ++letters; });
        home->keys().bind(Qt::Key_F2, [&] { ++functionKeys; });
        home->keys().bind(Qt::Key_Return, [&] { ++enters; });
        TestPage *page = pageOf(home);
        page->field->setFocus();

        QTest::keyClick(page->field, Qt::Key_A);
        QTest::keyClick(page->field, Qt::Key_F2);
        QTest::keyClick(page->field, Qt::Key_Return);
        QTest::keyClick(page->field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(page->field->text(), QStringLiteral("a"));
        QCOMPARE(letters, 0);
        QCOMPARE(functionKeys, 1);
        QCOMPARE(enters, 1); // the keypad Enter is another key

        // Away from the field the letter is a hot key.
        page->button->setFocus();
        QTest::keyClick(page->button, Qt::Key_A);
        QCOMPARE(letters, 1);
    }

    void repeatsFollowTheBinding()
    {
        Route *home = m_nav->topRoute();
        int repeating = 0;
        int once = 0;
        home->keys().bind(Qt::Key_F3, [&] { ++repeating; });
        home->keys().bind(Qt::Key_F4, [&] { ++once; }, {.repeats = false});
        QWidget *target = pageOf(home)->button;
        target->setFocus();
        // One real press followed by two auto-repeats, built by hand so the repeat flag can be
        // set. F3 counts all three; F4, bound with repeats off, counts just the first.
        for (bool repeat : {false, true, true}) {
            QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(target, &f3);
            QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier, QString(), repeat);
            QApplication::sendEvent(target, &f4);
        }
        QCOMPARE(repeating, 3);
        QCOMPARE(once, 1);
    }

    // One key press can pass through several widgets as each parent is offered it. The handler
    // must still see it a single time.
    void eachKeyIsHandledOnce()
    {
        int seen = 0;
        const int id = KeyDispatcher::instance().addGlobalHandler([&](QKeyEvent *event) {
            if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_F9)
                ++seen;
            // False leaves the key unhandled, so it carries on to the route maps and widgets.
            return false;
        });
        TestPage *page = pageOf(m_nav->topRoute());
        // The label does not take the key, so it travels up to the window.
        QTest::keyClick(page->label, Qt::Key_F9);
        // Removed before the check because the handler refers to a local, and a failing QCOMPARE
        // returns at once.
        KeyDispatcher::instance().removeGlobalHandler(id);
        QCOMPARE(seen, 1);
    }

    // Closing needs both a dismissible route and a guard that agrees; either one refusing keeps
    // the dialog open.
    void barrierAndEscape_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("guardAllows");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dismissible") << true << true << true;
        QTest::newRow("not dismissible") << false << true << false;
        QTest::newRow("guard refuses") << true << false << false;
    }
    void barrierAndEscape()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, guardAllows);
        QFETCH(bool, closes);
        // Each row runs twice, first with a click on the barrier and then with Escape, as both
        // must obey the same rules.
        for (const bool byEscape : {false, true}) {
            auto route = dialogRoute("d", dismissible);
            route->setPopGuard([guardAllows] { return guardAllows; });
            Route *raw = route.get();
            auto result = m_nav->push(std::move(route));
            QWidget *content = raw->content();
            QWidget *layer = content->parentWidget();

            // A click on the content never closes it.
            QTest::mouseClick(layer, Qt::LeftButton, {}, content->geometry().center());
            QVERIFY(m_nav->contains(raw));

            if (byEscape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
            QCOMPARE(!m_nav->contains(raw), closes);
            if (!closes)
                m_nav->remove(raw); // removal does not ask the guard
            QVERIFY(!m_nav->contains(raw));
            // Dismissed or removed, the waiter gets no value.
            QVERIFY(!test::waitFor(std::move(result)).has_value());
        }
    }

    void barrierIsPaintedAndBlocksTheMouse()
    {
        TestPage *home = pageOf(m_nav->topRoute());
        // Pixel (3, 3) lies near the window's corner, outside the dialog, so it shows the page
        // alone now and the page under the barrier later.
        const QColor page = m_window->grab().toImage().pixelColor(3, 3);
        auto result = m_nav->push(dialogRoute("d", false));

        // What lies under the page's button now is the dialog's layer.
        const QPoint onButton = home->button->mapTo(m_window.get(), home->button->rect().center());
        QWidget *under = m_window->childAt(onButton);
        QVERIFY(under);
        QVERIFY(!home->isAncestorOf(under));

        // The barrier 0xB8101828 over the page's colour.
        const QColor dimmed = m_window->grab().toImage().pixelColor(3, 3);
        // Plain alpha blending: 0xB8 is 184, so a is about 0.72. For a white page, red becomes 16
        // * 0.72 + 255 * 0.28, about 82.5. The 1.5 tolerance leaves room for rounding in the
        // painting.
        const double a = 0xB8 / 255.0;
        QVERIFY(qAbs(dimmed.red() - (0x10 * a + page.red() * (1 - a))) <= 1.5);
        QVERIFY(qAbs(dimmed.green() - (0x18 * a + page.green() * (1 - a))) <= 1.5);
        QVERIFY(qAbs(dimmed.blue() - (0x28 * a + page.blue() * (1 - a))) <= 1.5);
        m_nav->pop();
        QCOMPARE(m_window->grab().toImage().pixelColor(3, 3), page);
    }

    // A widget on the overlay layer, such as an open list, floats above the routes without taking
    // part in their focus. Keys sent to it end up in the top route's map, and typed text goes
    // nowhere.
    void overlayLayerTakesNoKeys()
    {
        TestPage *home = pageOf(m_nav->topRoute());
        home->field->setFocus();
        auto *list = new QLineEdit(m_nav->overlayLayer());
        list->setGeometry(10, 10, 200, 30);
        list->show();
        QVERIFY(m_nav->overlayLayer()->isVisible());
        list->setFocus();
        QCOMPARE(QApplication::focusWidget(), home->field);
        int hits = 0;
        m_nav->topRoute()->keys().bind(Qt::Key_F6, [&] { ++hits; });
        QTest::keyClick(list, Qt::Key_F6);
        QTest::keyClicks(list, "x");
        QCOMPARE(hits, 1);
        QCOMPARE(list->text(), QString());
        // Outside its children the layer lets the mouse through.
        const QPoint far(700, 500);
        QVERIFY(!m_nav->overlayLayer()->mask().contains(far));
        // The layer shows itself for its children, so losing the last one must hide it again.
        delete list;
        QVERIFY(!m_nav->overlayLayer()->isVisible());
    }

    // A page covers the one below completely, which can be hidden, but a dialog lets the page
    // under it show through, so login stays visible. The first pop closes the dialog and the
    // second login.
    void pagesBelowTheTopPageAreHidden()
    {
        Route *home = m_nav->topRoute();
        Route *login = pushPage(QStringLiteral("/login/"));
        QVERIFY(!home->content()->isVisible());
        auto result = m_nav->push(dialogRoute("d"));
        QVERIFY(login->content()->isVisible());
        m_nav->pop();
        m_nav->pop();
        QVERIFY(home->content()->isVisible());
    }

    // A pending waiter must not hang when the navigator is destroyed; it ends as if the route had
    // closed without a result.
    void navigatorGoneEndsWaiters()
    {
        auto result = m_nav->push(dialogRoute("d"));
        m_window.reset();
        QVERIFY(!test::waitFor(std::move(result)).has_value());
    }
};

// The class with Q_OBJECT lives in this .cpp, so its generated moc code has to be included here.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
