/*
 * Tests the full-screen service from the key press to the saved state. A key event sent to the
 * route's content passes through the key dispatcher to the handler that init() installs, which
 * hands it to the service; the service asks the slow window manager for the change and saves the
 * outcome under Keys::telaCheia. The service and the dispatcher are singletons that outlive a
 * test, so init() brings the service back to windowed and cleanup() waits until it is idle before
 * taking the manager, window and store away.
 */
#include "app/core/navigation/key_dispatcher.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/core/window/fullscreen_service.h"
#include "app/core/window/window_manager.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QCoroTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace vorda;
using namespace std::chrono_literals;

namespace {

// A window manager whose full-screen changes take a while, may fail, and may run a hook.
class SlowWindowManager : public WindowManager {
public:
    using WindowManager::WindowManager;
    QCoro::Task<void> setFullScreen(bool fullScreen) override
    {
        // Counted before the delay and before a failure, so a refused change counts as well.
        ++requests;
        // The coroutine suspends here, which gives the tests about 30 ms in which the service is
        // busy and a second press can arrive.
        co_await QCoro::sleepFor(delay);
        // Thrown before the base class is reached, so a refused change leaves the window as it
        // was.
        if (fail)
            throw std::runtime_error("refused");
        // The hook ends before the window changes, so what it does to the store is in place when
        // the service resumes.
        if (duringChange)
            co_await duringChange();
        co_await WindowManager::setFullScreen(fullScreen);
    }
    QCoro::Task<bool> isFullScreen() const override
    {
        // There is no co_await in this function, so it is not a coroutine: the exception leaves at
        // the call itself, not when the task is awaited.
        if (failReading)
            throw std::runtime_error("unreadable");
        return WindowManager::isFullScreen();
    }
    std::chrono::milliseconds delay = 30ms;
    bool fail = false;
    bool failReading = false;
    // Skipped while empty. A hook with captures must stay assigned until the change ends, because
    // its coroutine reads them from the stored lambda.
    std::function<QCoro::Task<void>()> duringChange;
    int requests = 0;
};

QKeyEvent press(int key, Qt::KeyboardModifiers modifiers, bool repeat = false)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(), repeat);
}

} // namespace

class TestFullscreenService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its Qt child, so the pointer is stale once cleanup() has reset the
    // window.
    NavigatorState *m_nav = nullptr;
    std::unique_ptr<SlowWindowManager> m_manager;
    int m_handler = 0;

    FullscreenService &service() { return FullscreenService::instance(); }

    // Runs the event loop for up to 5 seconds. A failed QVERIFY returns from this helper only; the
    // calling test goes on with its next line.
    void waitIdle() { QVERIFY(QTest::qWaitFor([&] { return !service().isBusy(); }, 5000)); }

    records::Json stored() { return test::waitFor(Memory1::read(Keys::telaCheia)); }

private Q_SLOTS:
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        // The store has to be open before the service initializes, since that is where the saved
        // state is read.
        Store::initialize(m_appData->appDataPath());
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_nav = new NavigatorState(m_window.get());
        layout->addWidget(m_nav);
        m_nav->setRouteTable({{QStringLiteral("/home/"), [] { return new QLabel("home"); }}});
        [[maybe_unused]] auto home = m_nav->pushNamed(QStringLiteral("/home/"));
        m_manager = std::make_unique<SlowWindowManager>(m_window.get());
        m_window->show();
        service().setWindowManager(m_manager.get());
        // Back to windowed, as a fresh service.
        test::waitFor(service().initialize());
        // The direct base class call passes by the delay, the failure flag and the counter, so
        // this reset adds nothing to the requests a test counts. The second initialize() lets the
        // service take up the windowed state.
        if (service().isFullScreen()) {
            test::waitFor(m_manager->WindowManager::setFullScreen(false));
            test::waitFor(service().initialize());
        }
        // The id is kept because the lambda captures this: without the removal in cleanup(), each
        // test would leave one more handler in the dispatcher.
        m_handler = KeyDispatcher::instance().addGlobalHandler(
            [this](QKeyEvent *event) { return service().handleKeyEvent(event); });
    }

    void cleanup()
    {
        // A change still in its delay is a coroutine running inside the manager, which is
        // destroyed below.
        waitIdle();
        KeyDispatcher::instance().removeGlobalHandler(m_handler);
        // Done before the manager is destroyed, so the singleton is not left with a dangling
        // pointer.
        service().setWindowManager(nullptr);
        m_manager.reset();
        m_window.reset();
        Store::closeAll();
        m_appData.reset();
    }

    void shortcutRecognition_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("isShortcut");
        // Streamed values must have exactly the column's type, hence the conversions; the OR of
        // two modifiers in the next row already has it.
        QTest::newRow("Ctrl+F11") << int(Qt::Key_F11) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << true;
        QTest::newRow("Ctrl+Shift+F11") << int(Qt::Key_F11) << (Qt::ControlModifier | Qt::ShiftModifier) << false << true;
        QTest::newRow("F11 alone") << int(Qt::Key_F11) << Qt::KeyboardModifiers() << false << false;
        QTest::newRow("held Ctrl+F11 repeating") << int(Qt::Key_F11) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false;
        QTest::newRow("Ctrl+F12") << int(Qt::Key_F12) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
        QTest::newRow("Alt+F11") << int(Qt::Key_F11) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false;
    }
    void shortcutRecognition()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, repeat);
        QFETCH(bool, isShortcut);
        QKeyEvent event = press(key, modifiers, repeat);
        QCOMPARE(FullscreenService::isShortcut(&event), isShortcut);
        // The release of the same keys must not count, or one press and release would toggle
        // twice.
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QVERIFY(!FullscreenService::isShortcut(&release));

        // Through the key dispatcher: the shortcut never reaches the screen; the rest does.
        int routeSaw = 0;
        m_nav->topRoute()->keys().setFallback([&](QKeyEvent *e) {
            routeSaw += e->key() == key;
            return true;
        });
        QKeyEvent sent = press(key, modifiers, repeat);
        QApplication::sendEvent(m_nav->topRoute()->content(), &sent);
        waitIdle();
        // For Ctrl+F11 the route sees 0 events and the manager gets 1 request; for F11 alone it is
        // 1 and 0.
        QCOMPARE(routeSaw, isShortcut ? 0 : 1);
        QCOMPARE(m_manager->requests, isShortcut ? 1 : 0);
        QCOMPARE(service().isFullScreen(), isShortcut);
    }

    void toggleSavesTheState()
    {
        QSignalSpy changed(&service(), &FullscreenService::changed);
        QVERIFY(stored().is_null());
        QTest::keyClick(m_nav->topRoute()->content(), Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(service().isBusy());
        waitIdle();
        QVERIFY(service().isFullScreen());
        QVERIFY(m_window->isFullScreen());
        QVERIFY(stored() == records::Json(true));
        QCOMPARE(changed.count(), 1);

        test::waitFor(service().toggle());
        QVERIFY(!service().isFullScreen());
        QVERIFY(!m_window->isFullScreen());
        QVERIFY(stored() == records::Json(false));
        QCOMPARE(changed.count(), 2);
    }

    void secondPressDuringChangeIsDropped()
    {
        QTest::keyClick(m_nav->topRoute()->content(), Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(service().isBusy());
        QKeyEvent second = press(Qt::Key_F11, Qt::ControlModifier);
        QVERIFY(service().handleKeyEvent(&second)); // consumed all the same
        waitIdle();
        QCOMPARE(m_manager->requests, 1);
        QVERIFY(service().isFullScreen());
        QVERIFY(stored() == records::Json(true));
    }

    void failureChangesNothing()
    {
        m_manager->fail = true;
        QSignalSpy changed(&service(), &FullscreenService::changed);
        // QTest fails a test whose ignored message never arrives, so this line also checks that
        // the failure is logged.
        QTest::ignoreMessage(QtDebugMsg, "[FullscreenService]>> setFullScreen(true): refused");
        test::waitFor(service().toggle());
        QVERIFY(!service().isFullScreen());
        QVERIFY(!service().isBusy());
        QVERIFY(stored().is_null());
        QCOMPARE(changed.count(), 0);
    }

    void savedFullScreenIsAppliedWithoutRewriting()
    {
        test::waitFor(Memory1::write(Keys::telaCheia, records::Json(true)));
        // Something else clears the key while the change runs: a rewrite would bring it back.
        m_manager->duringChange = []() -> QCoro::Task<void> { co_await Memory1::remove(Keys::telaCheia); };
        QSignalSpy changed(&service(), &FullscreenService::changed);
        test::waitFor(service().initialize());
        QVERIFY(service().isFullScreen());
        QVERIFY(m_window->isFullScreen());
        QCOMPARE(changed.count(), 1);
        // Still null after the hook's removal, which shows that initialize() applied the saved
        // value without writing it again.
        QVERIFY(stored().is_null());
        QCOMPARE(m_manager->requests, 1);

        // Already full screen: nothing more to apply, listeners told.
        m_manager->duringChange = {};
        test::waitFor(Memory1::write(Keys::telaCheia, records::Json(true)));
        test::waitFor(service().initialize());
        QCOMPARE(m_manager->requests, 1);
        QCOMPARE(changed.count(), 2);
    }

    void initializeFailureIsLogged()
    {
        m_manager->failReading = true;
        QTest::ignoreMessage(QtDebugMsg, "[FullscreenService]>> initialize: unreadable");
        test::waitFor(service().initialize());
        QVERIFY(!service().isFullScreen());
    }
};

// Creates a QApplication, which the widgets in init() need.
QTEST_MAIN(TestFullscreenService)
#include "tst_fullscreen_service.moc"
