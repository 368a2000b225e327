/*
 * Sets up the application's root widget: locale, navigator, theme and first page. The constructor
 * gives the navigator its routes and attaches it to the global key before pushing that page, and
 * the destructor undoes the global attachments. In between, the widget repaints its background
 * when the theme changes and refreshes the delivery events when the application becomes active
 * again.
 */
#include "app/core/navigation/app_widget.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/kpages.h"
#include "app/core/services/delivery_events_service.h"
#include "app/core/utils/launch_task.h"
#include "design/theme/tavro_theme.h"

#include <QGuiApplication>
#include <QLocale>
#include <QVBoxLayout>

namespace vorda {

AppWidget::AppWidget(bool configured, RouteTable routes, QWidget *parent)
    : QWidget(parent)
    , m_configured(configured)
    , m_navigator(new NavigatorState(this))
    , m_lastState(QGuiApplication::applicationState())
{
    // Applies to QLocale objects default-constructed from here on, so it comes before the first
    // page is pushed.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    m_navigator->setRouteTable(std::move(routes));
    kGlobalKeyNavigator().attach(m_navigator);
    applyTheme();
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &AppWidget::applyTheme);

    // Login when the station is configured, otherwise the initial page; the push's result is not
    // waited for.
    [[maybe_unused]] auto first = m_navigator->pushNamed(
        Router::route(configured ? Kpages::login : Kpages::initial));

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &AppWidget::onApplicationStateChanged);
    deliveryEventsService().attach();
}

AppWidget::~AppWidget()
{
    // Done by hand because Qt drops connections only in the base destructor, after this body. The
    // navigator is a child widget, so it is still alive for detach().
    disconnect(qGuiApp, nullptr, this, nullptr);
    deliveryEventsService().detach();
    kGlobalKeyNavigator().detach(m_navigator);
}

void AppWidget::onApplicationStateChanged(Qt::ApplicationState state)
{
    const Qt::ApplicationState previous = m_lastState;
    m_lastState = state;
    // Only a change into the active state counts: inactive to active refreshes, active to active
    // does not.
    if (state == Qt::ApplicationActive && previous != Qt::ApplicationActive)
        launchTask(deliveryEventsService().refresh(), QStringLiteral("AppWidget"));
}

void AppWidget::applyTheme()
{
    // Routes stay open across a change of mode; only the looks follow it.
    const TavroThemeData &theme = TavroTheme::instance().current();
    // A copy of the present palette, so the roles other than Window keep their colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(palette);
    setAutoFillBackground(true);
}

} // namespace vorda
