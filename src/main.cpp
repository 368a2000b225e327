#include "app/core/navigation/kpages.h"
#include "app/startup/startup.h"
#include "app/core/utils/launch_task.h"
#include "app/modules/cashdesk/cash_desk_page.h"
#include "app/modules/configuration/report_config_loading.h"
#include "app/modules/home/home_page.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/login/login_page.h"
#include "app/shared/theme_switch/theme_switch_host.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt has just applied the environment's locale (pt_BR.UTF-8 on a station) to the C
    // library; numbers never go through it, and this keeps any that slipped in readable.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName(QStringLiteral("TavroVorda"));
    QApplication::setApplicationName(QStringLiteral("Tavro Vorda"));

    using vorda::Kpages;
    using vorda::Router::route;
    vorda::StartupOptions options;
    options.routes = {
        {route(Kpages::home), [] { return new vorda::HomePage; }},
        {route(Kpages::initial), [] { return new vorda::InitialPage; }},
        {route(Kpages::login), [] { return new vorda::LoginPage; }},
        {route(Kpages::cashDesk), [] { return new vorda::CashDeskPage; }},
    };

    vorda::installReportConfigLoading();

    vorda::Startup startup(std::move(options));
    // The theme switch reveals the new look over the whole shell.
    QObject::connect(&startup, &vorda::Startup::shellStarted, &startup,
                     [&startup] { new vorda::ThemeSwitchHost(startup.shell()); });
    vorda::launchTask(startup.run(), QStringLiteral("main"));
    return app.exec();
}
