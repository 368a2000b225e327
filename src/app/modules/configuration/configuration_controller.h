#pragma once

#include "records/configuracao_relatorio_item.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vorda {

// A stored setting that cannot be used as it is.
class ConfigurationSettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The printer of the back office's own choice (a report's `impressoraPadrao`).
inline const QString kDefaultPrinterName = QStringLiteral("Padrao Ledrano");

// The notifier behind the settings drawer: holds the settings being edited. Each opening
// of the drawer makes its own; sign-in makes one only to load the report settings.
class ConfigurationController : public QObject {
    Q_OBJECT
public:
    // Reads the report configurations of one module ("orcamento", "notafiscal").
    using ReportConfigFetcher =
        std::function<QCoro::Task<std::vector<ConfiguracaoRelatorioItem>>(const QString &module)>;
    using ReportPrinter = std::pair<ConfiguracaoRelatorioItem, std::optional<QString>>;

    static constexpr int kSectionCount = 5;

    // Reads nothing; without a fetcher, the back office's (ReportRepository::getReportConfigs).
    explicit ConfigurationController(ReportConfigFetcher fetcher = {}, QObject *parent = nullptr);

    const std::vector<ReportPrinter> &reportPrinters() const { return m_reportPrinters; }
    const std::optional<QString> &defaultPrinter() const { return m_defaultPrinter; }
    const std::array<bool, kSectionCount> &hasChange() const { return m_hasChange; }

    // Reads the reports of "orcamento" then "notafiscal" and pairs each with its printer:
    // the one Keys.memoryPrinter names for its code, else the stored default printer.
    // Stores "Padrao Ledrano" as the default printer when none is stored. Fails with
    // ConfigurationSettingError when Keys.memoryPrinter holds something other than a map.
    QCoro::Task<void> loadReportConfigs();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::vector<ConfiguracaoRelatorioItem>> fetchModule(const QString &module);

    ReportConfigFetcher m_fetcher;
    std::vector<ReportPrinter> m_reportPrinters;
    std::optional<QString> m_defaultPrinter;
    std::array<bool, kSectionCount> m_hasChange{};
};

} // namespace vorda
