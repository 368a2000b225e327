/*
 * Gives sign-in a loader coroutine that reads the report settings.
 */
#include "app/modules/configuration/report_config_loading.h"

#include "app/data/access/login_controller.h"
#include "app/modules/configuration/configuration_controller.h"

namespace vorda {

void installReportConfigLoading()
{
    LoginController::setReportConfigLoader([]() -> QCoro::Task<void> {
        // Held in the coroutine's frame, so it outlives the wait.
        ConfigurationController controller;
        co_await controller.loadReportConfigs();
    });
}

} // namespace vorda
