/*
 * Loads the report configurations of two modules and pairs each report with the printer it should
 * use. The reports come from the injected fetcher or, without one, from the repository; the
 * printer names come from the Memory1 store. The result is built in local variables and put into
 * the members only at the end, so a load that throws leaves the previous lists in place.
 */
#include "app/modules/configuration/configuration_controller.h"

#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/data/reports/report_repository.h"

namespace vorda {

ConfigurationController::ConfigurationController(ReportConfigFetcher fetcher, QObject *parent)
    : QObject(parent)
    , m_fetcher(std::move(fetcher))
{
}

QCoro::Task<std::vector<ConfiguracaoRelatorioItem>>
ConfigurationController::fetchModule(const QString &module)
{
    // The back office's reader never fails; a fetcher of another kind that does leaves the
    // module without reports, as a failed read would.
    if (!m_fetcher)
        co_return co_await ReportRepository::getReportConfigs(module);
    std::vector<ConfiguracaoRelatorioItem> items;
    try {
        items = co_await m_fetcher(module);
    } catch (...) {
        debugLog(QStringLiteral("getReportConfigs"),
                 module + QStringLiteral(" failed: ") + describeException(std::current_exception()));
        items.clear();
    }
    co_return items;
}

QCoro::Task<void> ConfigurationController::loadReportConfigs()
{
    // fetchModule takes the name by reference. The temporary string lives until this co_await
    // ends, so await the task in the same expression and do not keep it for later.
    std::vector<ConfiguracaoRelatorioItem> configs = co_await fetchModule(QStringLiteral("orcamento"));
    std::vector<ConfiguracaoRelatorioItem> notas = co_await fetchModule(QStringLiteral("notafiscal"));
    configs.insert(configs.end(), std::make_move_iterator(notas.begin()),
                   std::make_move_iterator(notas.end()));

    const records::Json storedDefault = co_await Memory1::read(Keys::defaultPrinter);
    std::optional<QString> defaultName;
    // A string is used as it is and another non-null value as its JSON text, so a stored 12 gives
    // "12". Null means that no default is stored.
    if (storedDefault.is_string())
        defaultName = records::toQString(storedDefault.get<std::string>());
    else if (!storedDefault.is_null())
        defaultName = records::toQString(storedDefault.dump());
    if (!defaultName) {
        // Written first, so the reports without a printer of their own take it below.
        co_await Memory1::write(Keys::defaultPrinter, records::toStdString(kDefaultPrinterName));
        defaultName = kDefaultPrinterName;
    }

    const records::Json memory = co_await Memory1::read(Keys::memoryPrinter);
    // Null is accepted and means that no report has a printer of its own.
    if (!memory.is_null() && !memory.is_object())
        throw ConfigurationSettingError(
            "A configuração de impressoras por relatório (Keys.memoryPrinter) não é um mapa.");

    std::vector<ReportPrinter> pairs;
    pairs.reserve(configs.size());
    for (ConfiguracaoRelatorioItem &config : configs)
        pairs.emplace_back(std::move(config), defaultName);
    if (memory.is_object()) {
        for (auto it = memory.begin(); it != memory.end(); ++it) {
            if (!it->is_string())
                continue; // no printer name: the report keeps the default printer
            const QString code = records::toQString(it.key());
            for (ReportPrinter &pair : pairs) {
                if (pair.first.codigoRelatorio == code) {
                    pair.second = records::toQString(it->get<std::string>());
                    // Only the first report with this code gets the printer; a later one with the
                    // same code keeps the default. A code that matches no report is ignored.
                    break;
                }
            }
        }
    }

    // No suspension or check comes after this point, so both members change together.
    m_defaultPrinter = defaultName;
    m_reportPrinters = std::move(pairs);
}

} // namespace vorda
