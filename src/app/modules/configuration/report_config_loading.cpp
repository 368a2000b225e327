#include "app/modules/configuration/report_config_loading.h"

#include "app/data/access/login_controller.h"
#include "app/data/access/report_config_repository.h"
#include "app/modules/configuration/configuration_controller.h"

namespace vorda {

void installReportConfigLoading()
{
    ConfigurationController::setReportConfigFetcher(
        [](const QString &module) -> QCoro::Task<std::vector<ConfiguracaoRelatorioItem>> {
            const records::Json data = co_await ReportConfigRepository::getReportConfigData(module);
            co_return ConfigurationController::reportConfigsFromReply(data);
        });
    LoginController::setReportConfigLoader([]() -> QCoro::Task<void> {
        ConfigurationController controller;
        co_await controller.loadReportConfigs();
    });
}

} // namespace vorda
