/*
 * Tests start-up from the claim of the single-instance lock to the ready window, mostly inside
 * this process and once by running the real program. A test stores the settings it needs, closes
 * the store, runs a Startup made from options(), and waits until the window is up and its close
 * intercepted. Data and lock folders are new for each test, and the exit callback records its code
 * instead of ending the process. The service registry, store, theme and crash reporter are
 * process-wide, so cleanup() resets them before it deletes the folders.
 */
#include "app/core/access/app_client_provider.h"
#include "app/core/navigation/kpages.h"
#include "app/core/platform/crash_report.h"
#include "app/core/platform/single_instance.h"
#include "app/core/services/service_registry.h"
#include "app/core/startup/app_binds.h"
#include "app/startup/startup.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/core/store/sync_repository.h"
#include "app/core/window/fullscreen_service.h"
#include "app/shared/shell/app_widget.h"
#include "app/shared/startup/second_instance_message_app.h"
#include "design/theme/tavro_theme.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <QCoroTimer>

#include <memory>

using namespace vorda;
using namespace std::chrono_literals;

namespace {

// Maps each page's route name to a plain label that shows the name, so start-up can open its first
// route without building the real page.
RouteTable testRoutes()
{
    RouteTable routes;
    for (Kpages page : enumValues<Kpages>()) {
        const QString name = Router::route(page);
        // The name is copied into the builder, which runs after the loop variable is gone.
        routes.insert(name, [name] {
            auto *label = new QLabel(name);
            label->setObjectName(name);
            return label;
        });
    }
    return routes;
}

// Searches at any depth and includes hidden files. Folders are not listed, so an empty folder does
// not count as something written.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// A window manager that never manages to keep the window maximised.
class StubbornWindowManager : public WindowManager {
public:
    using WindowManager::WindowManager;
    void maximize() override
    {
        ++maximizeCalls;
        WindowManager::maximize();
    }
    // Answers from the field and not from the real window, which lets a test choose between a
    // window that stays maximised and one that never does.
    bool isMaximized() const override { return reportsMaximized; }
    int maximizeCalls = 0;
    bool reportsMaximized = false;
};

// Counts the requests to bring the window to the front.
class CountingWindowManager : public WindowManager {
public:
    using WindowManager::WindowManager;
    // The real request is still made; only the count is added.
    void focus() override
    {
        ++focusCalls;
        WindowManager::focus();
    }
    int focusCalls = 0;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<QTemporaryDir> m_runtime;
    // Empty as long as start-up has not asked for the process to end, which differs from an exit
    // with code 0.
    std::optional<int> m_exitCode;

    // Uses the folders of the current test, so it may be called only after init() has created
    // them.
    StartupOptions options()
    {
        StartupOptions o;
        o.routes = testRoutes();
        o.appDataFolder = m_appData->appDataPath();
        o.instanceFolder = m_runtime->path();
        // Keeps the tests short: 1 ms before the window is shown and 5 x 5 = 25 ms of waiting if
        // all the renewals are used.
        o.timings = {.showDelay = 1ms, .maximizeRenewPeriod = 5ms, .maximizeRenewals = 5};
        o.exit = [this](int code) { m_exitCode = code; };
        return o;
    }

    // Waits until the ready step has shown the window and intercepted its close.
    static bool waitForReady(Startup &startup)
    {
        return QTest::qWaitFor([&] {
            // The manager is null until start-up has created it, hence the first condition. The
            // full-screen service must be idle as well, so that no change of window state is still
            // under way when the test goes on.
            return startup.windowManager() && startup.windowManager()->isPreventClose()
                && !FullscreenService::instance().isBusy();
        }, 5000);
    }

private Q_SLOTS:
    // The registry and the theme are reset here as well as in cleanup(), so the first test also
    // begins from a known state.
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        m_runtime = std::make_unique<QTemporaryDir>();
        m_exitCode.reset();
        ServiceRegistry::instance().reset();
        TavroTheme::instance().setDarkMode(false);
    }

    // The crash reporter and the store keep files in the data folder, so they are stopped before
    // the folder is removed.
    void cleanup()
    {
        CrashReporter::stop();
        Store::closeAll();
        ServiceRegistry::instance().reset();
        TavroTheme::instance().setDarkMode(false);
        m_appData.reset();
        m_runtime.reset();
    }

    // A guard held by the test plays the running station. The Startup then fails to get the lock,
    // asks the holder to come forward, and shows a message in place of the shell.
    void secondStartShowsOnlyTheMessage()
    {
        // The running station.
        SingleInstanceGuard running(m_runtime->path());
        QVERIFY(test::waitFor(running.claim()));
        QSignalSpy raised(&running, &SingleInstanceGuard::raiseRequested);
        // Remembers the windows that exist already, so that only those opened by this start are
        // judged below.
        const QWidgetList before = QApplication::topLevelWidgets();

        Startup second(options());
        test::waitFor(second.run());
        QVERIFY(!second.isFirstInstance());
        // The signal may have arrived while run() was awaited. Calling wait() alone would then sit
        // out its 5 seconds waiting for another one, so the count is looked at first.
        QVERIFY(raised.count() == 1 || raised.wait(5000));
        QCOMPARE(raised.count(), 1);

        SecondInstanceMessageApp *message = second.messageApp();
        QVERIFY(message);
        QVERIFY(message->isVisible());
        QCOMPARE(message->message(),
                 QStringLiteral("O Tavro Vorda já está em execução.\nFeche a outra janela para continuar."));
        QCOMPARE(message->okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(message->palette().color(QPalette::Window).rgba(), 0xFF0F1117u);
        // Nothing else was started.
        QVERIFY(!second.window());
        QVERIFY(!second.shell());
        QVERIFY(!CrashReporter::isStarted());
        // A store opened elsewhere is tolerated, provided that it does not use this test's folder.
        QVERIFY(!Store::isInitialized() || Store::folder() != m_appData->appDataPath());
        // Neither a database nor a crash report may appear, because the second start must leave
        // the station's data alone.
        QCOMPARE(filesUnder(m_appData->path()), QStringList());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(before.contains(w) || w == message || !w->isVisible());

        // The message must stay up until it is answered. After the click the code is 0, so a
        // refused second start does not count as a failure.
        QVERIFY(!m_exitCode);
        QTest::mouseClick(message->okButton(), Qt::LeftButton);
        QCOMPARE(m_exitCode, std::optional<int>(0));
    }

    void firstStartIsTheStation()
    {
        Startup first(options());
        test::waitFor(first.run());
        QVERIFY(first.isFirstInstance());
        QVERIFY(QFile::exists(first.guard()->lockPath()));
        // A later start reaches it.
        SingleInstanceGuard later(m_runtime->path());
        QSignalSpy raised(first.guard(), &SingleInstanceGuard::raiseRequested);
        // The claim gives false because the lock is held, and the attempt itself is what makes the
        // holder emit raiseRequested.
        QVERIFY(!test::waitFor(later.claim()));
        QVERIFY(raised.count() == 1 || raised.wait(5000));
        QVERIFY(waitForReady(first));
        QVERIFY(CrashReporter::isStarted());
        // The product groups' typed box works: start-up registered its record adapter.
        const auto groups = SyncRepository::boxByType<ProdutoGrupo>();
        ProdutoGrupo group;
        group.id = 3;
        test::waitFor(groups.add(group));
        // The data folder is new, so the group just added is the only entry.
        QCOMPARE(test::waitFor(groups.values()).size(), std::size_t(1));
    }

    // Checks that a request arriving before there is a window is kept and carried out once the
    // window is ready.
    void laterStartDuringStartupIsAnswered()
    {
        // Start-up is held while it builds the access layer (ending the session).
        bool released = false;
        AppBinds::setSessionEnder([&released]() -> QCoro::Task<void> {
            while (!released)
                co_await QCoro::sleepFor(5ms);
        });
        CountingWindowManager *manager = nullptr;
        StartupOptions o = options();
        // Start-up uses the manager returned here; the test keeps the pointer only to read the
        // count.
        o.windowManagerFactory = [&manager](QWidget *window, QObject *parent) {
            manager = new CountingWindowManager(window, parent);
            return manager;
        };
        Startup first(std::move(o));
        // The coroutine runs until the session ender suspends it, so the lock is already held when
        // this returns. Awaiting it here would never end, because released is set further down.
        QCoro::Task<void> running = first.run();
        QVERIFY(first.isFirstInstance());
        // Shows that the hold comes before the window is built, the case this test is about.
        QVERIFY(!first.window());

        SingleInstanceGuard later(m_runtime->path());
        QSignalSpy raised(first.guard(), &SingleInstanceGuard::raiseRequested);
        QVERIFY(!test::waitFor(later.claim()));
        QVERIFY(raised.count() == 1 || raised.wait(5000));

        released = true;
        test::waitFor(std::move(running));
        QVERIFY(waitForReady(first));
        QVERIFY(manager);
        // Once by the ready step, once more for the start that came while starting up.
        QVERIFY(QTest::qWaitFor([&] { return manager->focusCalls >= 2; }, 5000));
        // The wait above accepts two or more calls; this line rejects a third one.
        QCOMPARE(manager->focusCalls, 2);
        // The ender is process-wide and refers to the local flag, so it must not stay set after
        // this test.
        AppBinds::setSessionEnder({});
    }

    // The real program in a home of its own whose store is damaged: start-up fails before
    // the event loop runs, and the process must end with a failure status instead of
    // staying alive without a window, holding the single-instance lock.
    void failedStartEndsTheProcess()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // Owner-only access, 0700, is what Qt expects of a runtime folder; it warns about other
        // permissions.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Matches the place where Qt puts application data: the folder in XDG_DATA_HOME, set
        // below, then the organisation and the application name.
        const QString appData = home.filePath(QStringLiteral("data/TavroVorda/Tavro Vorda"));
        QVERIFY(QDir().mkpath(appData));
        QFile store(appData + QStringLiteral("/defaultdb.sqlite"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        // SQLite recognises a database by its header, so it refuses this text once it reads the
        // file.
        store.write("not a database, a text file put in its place\n");
        store.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child process gets its own data, settings, cache and runtime folders, so it uses
        // neither the user's files nor the lock of a station already running on this machine.
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Lets the program run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        // The second start must not be refused as "already running": it fails the same way.
        for (int start = 1; start <= 2; ++start) {
            QProcess station;
            station.setProcessEnvironment(env);
            station.start(QString::fromUtf8(VORDA_STATION_PATH), {});
            QVERIFY(station.waitForStarted());
            const bool ended = station.waitForFinished(30000);
            // A process that hangs is killed before anything is checked, because QVERIFY2 leaves
            // the test at once. Its log is then read and printed with the failure.
            if (!ended) {
                station.kill();
                station.waitForFinished();
            }
            const QString log = QString::fromUtf8(station.readAllStandardError());
            QVERIFY2(ended, qPrintable(QStringLiteral("start %1 still running; its log:\n%2").arg(start).arg(log)));
            // Rules out a crash first, since the exit code has a meaning only after a normal exit.
            QCOMPARE(station.exitStatus(), QProcess::NormalExit);
            // 1 from the station; a sanitizer build may report leaks with a code of its own.
            QVERIFY2(station.exitCode() != 0, qPrintable(log));
            // The log has to carry start-up's own message and no mention of another instance. In
            // the second round this shows that the first process left no lock that blocks the
            // next.
            QVERIFY2(log.contains(QStringLiteral("[Startup]>> ")), qPrintable(log));
            QVERIFY2(!log.contains(QStringLiteral("running instance")), qPrintable(log));
        }
        QVERIFY(!QDir(appData + QStringLiteral("/crash-reports")).entryList(QDir::Files).isEmpty());
    }

    // Only an address together with configured set to true leads to /login/; the other rows lead
    // to /initial/. The HTTP clients depend on the address alone, so they are registered even when
    // the setup is unfinished.
    void firstRouteFollowsSavedSetup_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("configured"); // "", "true", "false"
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("clientRegistered");
        QTest::newRow("empty folder") << QString() << QString() << "/initial/" << false;
        QTest::newRow("configured without address") << QString() << "true" << "/initial/" << false;
        QTest::newRow("address, setup not finished") << "http://127.0.0.1:9" << QString()
                                                     << "/initial/" << true;
        QTest::newRow("address and configured") << "http://127.0.0.1:9" << "true" << "/login/"
                                                << true;
        QTest::newRow("configured false") << "http://127.0.0.1:9" << "false" << "/initial/" << true;
    }
    void firstRouteFollowsSavedSetup()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, configured);
        QFETCH(QString, route);
        QFETCH(bool, clientRegistered);
        // The row without any value skips this block, so start-up meets a data folder that was
        // never written to.
        if (!baseUrl.isEmpty() || !configured.isEmpty()) {
            Store::initialize(m_appData->appDataPath());
            if (!baseUrl.isEmpty())
                test::waitFor(ClientMemory::write(ClientKeys::baseUrl, baseUrl));
            // An empty text leaves the key absent, while "false" stores an explicit false. The two
            // cases are separate rows with the same route.
            if (!configured.isEmpty())
                test::waitFor(Memory1::write(Keys::configured, records::Json(configured == "true")));
            // Start-up opens the store itself, so the values have to reach it through the folder
            // and not through a store left open here.
            Store::closeAll();
        }

        Startup startup(options());
        test::waitFor(startup.run());
        QVERIFY(startup.shell());
        Route *top = startup.shell()->navigator()->topRoute();
        QVERIFY(top);
        QCOMPARE(top->name(), route);
        // The first page must be the only route, with nothing below it to go back to.
        QCOMPARE(startup.shell()->navigator()->routes().size(), std::size_t(1));

        auto &registry = ServiceRegistry::instance();
        QCOMPARE(registry.isRegistered<AppClientProvider>(), clientRegistered);
        QCOMPARE(registry.isRegistered<HttpClient>(), clientRegistered);
        if (clientRegistered) {
            auto provider = registry.get<AppClientProvider>();
            const HttpClientOptions &main = provider->mainClient().options();
            QCOMPARE(main.baseUrl, baseUrl);
            QCOMPARE(main.connectTimeout, std::optional<std::chrono::milliseconds>(10s));
            QCOMPARE(main.receiveTimeout, std::optional<std::chrono::milliseconds>(45s));
            QCOMPARE(registry.get<HttpClient>()->options().baseUrl, baseUrl);
            // Full addresses wait no longer than the server's own requests.
            const HttpClientOptions &bare = provider->bareClient().options();
            QVERIFY(bare.baseUrl.isEmpty());
            QCOMPARE(bare.connectTimeout, main.connectTimeout);
            QCOMPARE(bare.receiveTimeout, main.receiveTimeout);
        }
        // The ready step may still be running when run() ends, so wait for it before the Startup
        // is destroyed.
        QVERIFY(waitForReady(startup));
    }

    // Calls initialize() four times: without settings, with an address, with a changed address and
    // with the address removed. The middle two give true and register a provider; the other two
    // give false and leave the registry alone.
    void initializeReplacesClients()
    {
        Store::initialize(m_appData->appDataPath());
        QVERIFY(!test::waitFor(AppBinds::initialize()));
        QVERIFY(!ServiceRegistry::instance().isRegistered<AppClientProvider>());

        test::waitFor(ClientMemory::write(ClientKeys::baseUrl, QStringLiteral("http://127.0.0.1:9")));
        test::waitFor(Memory1::write(Keys::configured, records::Json(true)));
        // The counter starts after the first call, so only the next three are counted, including
        // the last one without an address.
        int sessionsEnded = 0;
        AppBinds::setSessionEnder([&]() -> QCoro::Task<void> {
            ++sessionsEnded;
            co_return;
        });
        QVERIFY(test::waitFor(AppBinds::initialize()));
        auto firstProvider = ServiceRegistry::instance().get<AppClientProvider>();
        test::waitFor(ClientMemory::write(ClientKeys::baseUrl, QStringLiteral("http://127.0.0.1:10")));
        QVERIFY(test::waitFor(AppBinds::initialize()));
        auto secondProvider = ServiceRegistry::instance().get<AppClientProvider>();
        // The second call must put a new provider in place, not change the old one.
        QVERIFY(firstProvider != secondProvider);
        QCOMPARE(secondProvider->mainClient().options().baseUrl, QStringLiteral("http://127.0.0.1:10"));

        // Without an address the registry is left as it is, but the session still ends.
        test::waitFor(ClientMemory::remove(ClientKeys::baseUrl));
        QVERIFY(!test::waitFor(AppBinds::initialize()));
        QCOMPARE(ServiceRegistry::instance().get<AppClientProvider>(), secondProvider);
        QCOMPARE(sessionsEnded, 3);
        // The ender refers to the local counter, so it is removed before the counter goes out of
        // scope.
        AppBinds::setSessionEnder({});
    }

    // An absent setting counts as light, the same as a stored false.
    void windowFollowsThemeMode_data()
    {
        QTest::addColumn<QString>("stored"); // "" absent
        QTest::addColumn<bool>("dark");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("true") << "true" << true;
    }
    void windowFollowsThemeMode()
    {
        QFETCH(QString, stored);
        QFETCH(bool, dark);
        if (!stored.isEmpty()) {
            Store::initialize(m_appData->appDataPath());
            test::waitFor(Memory1::write(Keys::isDarkThemeMode, records::Json(stored == "true")));
            Store::closeAll();
        }
        Startup startup(options());
        test::waitFor(startup.run());
        QVERIFY(waitForReady(startup));
        QCOMPARE(TavroTheme::instance().isDark(), dark);
        QWidget *window = startup.window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tavro Vorda"));
        // The live window and windowOptions() must agree on the background: 101010 in dark mode
        // and F2F2F2 in light mode.
        QCOMPARE(window->palette().color(QPalette::Window).rgba(), dark ? 0xFF101010u : 0xFFF2F2F2u);
        QCOMPARE(Startup::windowOptions(dark).backgroundColor.rgba(), dark ? 0xFF101010u : 0xFFF2F2F2u);
        QVERIFY(window->isVisible());
        // The handle is null until the native window exists, so it is tested first. Its visibility
        // is that of the native window, beyond what the widget reports.
        QVERIFY(window->windowHandle() && window->windowHandle()->isVisible());
        QVERIFY(!window->size().isEmpty());
        QVERIFY(window->isMaximized());
    }

    // A window that stays maximised needs the first call only. One that never does gets that call
    // and five renewals, 1 + 5 = 6.
    void readyStepRenewsMaximiseAtMostFiveTimes_data()
    {
        QTest::addColumn<bool>("staysMaximized");
        QTest::addColumn<int>("calls");
        QTest::newRow("window stays maximised") << true << 1;
        QTest::newRow("window never maximised") << false << 6;
    }
    void readyStepRenewsMaximiseAtMostFiveTimes()
    {
        QFETCH(bool, staysMaximized);
        QFETCH(int, calls);
        // The ready step runs here without a Startup, so the test supplies the store, the window
        // and the manager itself.
        Store::initialize(m_appData->appDataPath());
        QWidget window;
        StubbornWindowManager manager(&window);
        manager.reportsMaximized = staysMaximized;
        FullscreenService::instance().setWindowManager(&manager);
        QElapsedTimer clock;
        clock.start();
        test::waitFor(runWindowReadyStep(&manager, {.showDelay = 1ms,
                                                     .maximizeRenewPeriod = 20ms,
                                                     .maximizeRenewals = 5}));
        QCOMPARE(manager.maximizeCalls, calls);
        // Five renewals 20 ms apart take at least 100 ms, which shows that the calls are spaced
        // out and not made in one burst.
        if (!staysMaximized)
            QVERIFY(clock.elapsed() >= 5 * 20);
        QVERIFY(window.isVisible());
        QVERIFY(manager.isPreventClose());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tavro Vorda"));
        // The close action is intercepted from now on.
        window.close();
        QVERIFY(window.isVisible());
        // The service is process-wide and was given a pointer to the local manager, so it must let
        // go before the manager is destroyed.
        FullscreenService::instance().setWindowManager(nullptr);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
