#include "app/startup/startup.h"

#include "app/core/navigation/key_dispatcher.h"
#include "app/core/platform/crash_report.h"
#include "app/core/platform/single_instance.h"
#include "app/core/startup/app_binds.h"
#include "app/core/store/memory1.h"
#include "app/core/store/produto_grupo_adapter.h"
#include "app/core/store/store.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/window/fullscreen_service.h"
#include "app/data/access/access_repository.h"
#include "app/data/access/login_controller.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/login/company_choice_dialog.h"
#include "app/shared/authorization/authorization_prompt.h"
#include "app/shared/dialogs/error_dialog_presenter.h"
#include "app/shared/shell/app_widget.h"
#include "app/shared/startup/second_instance_message_app.h"
#include "app/shared/window/my_window_listener.h"
#include "design/theme/app_look.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <utility>

namespace vorda {

namespace {
const QString kTitle = QStringLiteral("Tavro Vorda");
const QSize kInitialSize(1280, 800);
} // namespace

QCoro::Task<void> runWindowReadyStep(WindowManager *manager, ReadyStepTimings timings)
{
    QPointer<WindowManager> window(manager);
    if (!window)
        co_return;
    window->show();
    co_await QCoro::sleepFor(timings.showDelay);
    if (!window)
        co_return;
    window->maximize();
    window->setPreventClose(true);
    window->addListener(std::make_shared<MyWindowListener>(window));
    window->setTitle(kTitle);
    window->focus();
    for (int i = 0; i < timings.maximizeRenewals; ++i) {
        co_await QCoro::sleepFor(timings.maximizeRenewPeriod);
        if (!window)
            co_return;
        if (window->isMaximized())
            break;
        window->maximize();
    }
    co_await FullscreenService::instance().initialize();
}

void wireStation()
{
    installErrorDialogPresenter();
    AccessRepository::installPrompt(&showAuthorizationPrompt);
    // Every permission challenge can ask a supervisor, whatever screen the station
    // started on.
    AccessRepository::installServerAuthorizer();
    LoginController::setDefaultCompanyChooser(&showCompanyChoice);
    // A table or card picked on the map or the cards page opens its sale screen over the
    // home shell, with the action chosen from the tile's menu.
    TableCardWidget::setSaleOpener([](QWidget *, const TableModel &table, std::optional<TableCardAction> action) {
        std::optional<InvoiceInitialAction> initial;
        if (action) {
            switch (*action) {
            case TableCardAction::open:
                break;
            case TableCardAction::finish:
                initial = InvoiceInitialAction::finish;
                break;
            case TableCardAction::transfer:
                initial = InvoiceInitialAction::transfer;
                break;
            case TableCardAction::reopen:
                initial = InvoiceInitialAction::reopen;
                break;
            case TableCardAction::print:
                initial = InvoiceInitialAction::print;
                break;
            }
        }
        launchTask(InvoicePage::open(table, initial), QStringLiteral("TableCardWidget"));
    });
    TableCardWidget::setReopener(&InvoiceController::onReopen);
}

Startup::Startup(StartupOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

Startup::~Startup()
{
    if (m_fullscreenHandler)
        KeyDispatcher::instance().removeGlobalHandler(m_fullscreenHandler);
    // The shell goes before the window manager it may still use.
    m_window.reset();
}

WindowOptions Startup::windowOptions(bool dark)
{
    WindowOptions options;
    options.center = true;
    options.backgroundColor = AppPalette::windowBackground(dark);
    options.title = kTitle;
    return options;
}

void Startup::exitWith(int code)
{
    if (m_options.exit) {
        m_options.exit(code);
        return;
    }
    // QCoreApplication::exit only ends a loop that runs. Start-up runs before main enters
    // the loop and may fail before its first wait: queued, the exit ends the loop as soon
    // as it starts, so main returns the code and the single-instance lock goes with it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
        Qt::QueuedConnection);
}

void Startup::raiseWindow()
{
    // A later start during our own start-up finds no window yet: it is answered once the
    // window is ready.
    if (m_windowReady && m_manager)
        m_manager->focus();
    else
        m_raisePending = true;
}

QCoro::Task<void> Startup::readyStep(QPointer<WindowManager> manager, ReadyStepTimings timings,
                                     QPointer<Startup> self)
{
    co_await runWindowReadyStep(manager, timings);
    if (self)
        self->onWindowReady();
}

void Startup::onWindowReady()
{
    m_windowReady = true;
    if (std::exchange(m_raisePending, false) && m_manager)
        m_manager->focus();
}

QCoro::Task<void> Startup::run()
{
    installAppLook();
    wireStation();

    m_guard = new SingleInstanceGuard(m_options.instanceFolder, this);
    m_first = co_await m_guard->claim();
    if (!m_first) {
        // Nothing else starts: no crash reporter, no store, no access layer, no window.
        m_message = std::make_unique<SecondInstanceMessageApp>();
        connect(m_message.get(), &SecondInstanceMessageApp::finished, this,
                [this] { exitWith(0); });
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_message->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_message->move(frame.topLeft());
        }
        m_message->show();
        m_message->raise();
        m_message->activateWindow();
        co_return;
    }
    // Listen for later starts before anything slow: one that comes while the store and
    // the access layer are built is not lost.
    connect(m_guard, &SingleInstanceGuard::raiseRequested, this, &Startup::raiseWindow);

    const QString appData = m_options.appDataFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : m_options.appDataFolder;
    CrashReporter::start(
        QDir(appData).filePath(QStringLiteral("crash-reports")),
        CrashReporter::readSettings(QDir(appData).filePath(QStringLiteral("config/crashreport.json"))));
    if (!CrashReporter::pendingReports().isEmpty())
        launchTask(CrashReporter::sendPending(), QStringLiteral("CrashReporter"));

    std::exception_ptr failure;
    try {
        co_await runStation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // What escapes start-up is reported; the station cannot go on without it.
        CrashReporter::writeReport(QStringLiteral("startup"), QStringLiteral("Startup"), failure);
        debugLog(QStringLiteral("Startup"), describeException(failure));
        exitWith(1);
    }
}

QCoro::Task<void> Startup::runStation()
{
    CrashReporter::bindToUi();

    const QString appData = m_options.appDataFolder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        : m_options.appDataFolder;
    Store::initialize(appData);
    if (!Store::adapterForTypeId(ProdutoGrupoAdapter::kTypeId))
        Store::registerAdapter(std::make_shared<ProdutoGrupoAdapter>());

    const bool configured = co_await AppBinds::initialize();

    const records::Json dark = co_await Memory1::read(Keys::isDarkThemeMode);
    const bool isDark = dark.is_boolean() && dark.get<bool>();
    if (isDark)
        TavroTheme::instance().setDarkMode(true);

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("stationWindow"));
    // The window's size before it is maximised: the shell has no size of its own, and a
    // window without one is never mapped.
    m_window->resize(kInitialSize);
    m_manager = m_options.windowManagerFactory
        ? m_options.windowManagerFactory(m_window.get(), this)
        : new WindowManager(m_window.get(), this);
    FullscreenService::instance().setWindowManager(m_manager);

    const ReadyStepTimings timings = m_options.timings;
    QPointer<WindowManager> manager = m_manager;
    QPointer<Startup> self(this);
    m_manager->waitUntilReadyToShow(windowOptions(isDark), [manager, timings, self] {
        return readyStep(manager, timings, self);
    });

    m_fullscreenHandler = KeyDispatcher::instance().addGlobalHandler(
        [](QKeyEvent *event) { return FullscreenService::instance().handleKeyEvent(event); });

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_shell = new AppWidget(configured, m_options.routes, m_window.get());
    layout->addWidget(m_shell);
    Q_EMIT shellStarted();
}

} // namespace vorda
