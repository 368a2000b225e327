/*
 * Forms the application's root widget, which fills itself with the navigator that shows the pages.
 * The constructor sets the locale and translations, prepares the navigator, opens the first page
 * and then starts listening to application state and delivery events. Theme changes repaint the
 * background, and a return to the foreground refreshes the delivery events. The destructor undoes
 * the global registrations.
 */
#include "app/shared/shell/app_widget.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/kpages.h"
#include "app/core/services/delivery_events_service.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "design/theme/tavro_theme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Qt's own texts (the text fields' context menu, standard dialog buttons) in pt-BR, once
// per application. A missing translation file leaves them in English and is logged.
void installToolkitTranslations()
{
    // The translator is a named direct child of the application, which is how a second call finds
    // it and stops. A failed load deletes it, so a later call tries again.
    QCoreApplication *app = QCoreApplication::instance();
    static const char *const kName = "vordaToolkitTranslations";
    if (!app || app->findChild<QTranslator *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kName));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), folder)) {
        debugLog(QStringLiteral("AppWidget"),
                 QStringLiteral("Qt's pt-BR translations not found in ") + folder);
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace

AppWidget::AppWidget(bool configured, RouteTable routes, QWidget *parent)
    : QWidget(parent)
    , m_configured(configured)
    , m_navigator(new NavigatorState(this))
    , m_lastState(QGuiApplication::applicationState())
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    installToolkitTranslations();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    // The route table must be in place before pushNamed below looks up the first page by name.
    m_navigator->setRouteTable(std::move(routes));
    kGlobalKeyNavigator().attach(m_navigator);
    applyTheme();
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &AppWidget::applyTheme);

    [[maybe_unused]] auto first = m_navigator->pushNamed(
        Router::route(configured ? Kpages::login : Kpages::initial));

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &AppWidget::onApplicationStateChanged);
    deliveryEventsService().attach();
}

// Runs while m_navigator still exists, as child widgets are deleted later by the QWidget
// destructor.
AppWidget::~AppWidget()
{
    disconnect(qGuiApp, nullptr, this, nullptr);
    deliveryEventsService().detach();
    kGlobalKeyNavigator().detach(m_navigator);
}

void AppWidget::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Only a change into the active state refreshes: inactive to active does, active to active
    // does not. m_lastState starts as the state at construction.
    const Qt::ApplicationState previous = m_lastState;
    m_lastState = state;
    if (state == Qt::ApplicationActive && previous != Qt::ApplicationActive)
        launchTask(deliveryEventsService().refresh(), QStringLiteral("AppWidget"));
}

void AppWidget::applyTheme()
{
    // Routes stay open across a change of mode; only the looks follow it.
    const TavroThemeData &theme = TavroTheme::instance().current();
    // Edits a copy so the other palette roles are kept. Auto-fill is needed for a child widget to
    // paint its Window colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(palette);
    setAutoFillBackground(true);
}

} // namespace vorda
