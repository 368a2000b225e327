#include "app/shared/pdf_preview/printer_choice.h"

#include "app/core/utils/debug_log.h"

namespace vorda {

namespace {

std::optional<QString> textOf(const records::Json &value)
{
    if (value.is_string())
        return records::toQString(value.get<std::string>());
    return std::nullopt;
}

// A remembered printer may have been stored as a number or another plain value.
QString valueText(const records::Json &value)
{
    if (value.is_string())
        return records::toQString(value.get<std::string>());
    return records::toQString(value.dump());
}

// A stored printer name is what the operator saw on the printer ("Caixa 2"), while a CUPS
// queue name cannot hold a blank ("CAIXA_2"): the queue names are looked through first,
// then the printers' descriptions, where such a name lives.
const PrinterQueue &firstContaining(const QList<PrinterQueue> &queues, const QString &wanted)
{
    for (const PrinterQueue &queue : queues) {
        if (queue.name.toUpper().contains(wanted))
            return queue;
    }
    for (const PrinterQueue &queue : queues) {
        if (!queue.description.isEmpty() && queue.description.toUpper().contains(wanted))
            return queue;
    }
    return queues.front();
}

} // namespace

PrinterChoice choosePrinter(const records::Json &defaultPrinter,
                            const records::Json &memoryPrinter,
                            const std::optional<ConfiguracaoRelatorioItem> &config,
                            const QList<PrinterQueue> &queues)
{
    if (!defaultPrinter.is_null() && !defaultPrinter.is_string())
        debugLog(QStringLiteral("viewPdfDialog"), QStringLiteral("defaultPrinter is not a text"));
    if (!memoryPrinter.is_null() && !memoryPrinter.is_object())
        debugLog(QStringLiteral("viewPdfDialog"), QStringLiteral("memoryPrinter is not a map"));

    const std::optional<QString> stationDefault = textOf(defaultPrinter);
    std::optional<QString> chosen;
    if (stationDefault)
        chosen = stationDefault->toUpper();

    bool remembered = false;
    if (memoryPrinter.is_object() && config && config->codigoRelatorio) {
        const std::string code = records::toStdString(*config->codigoRelatorio);
        for (const auto &[key, value] : memoryPrinter.items()) {
            if (key == code) {
                chosen = valueText(value).toUpper();
                remembered = true;
                break;
            }
        }
    }

    if (queues.isEmpty())
        return {PrinterChoice::Path::noPrinters, {}, chosen};

    if (stationDefault != kPadraoLedrano || remembered) {
        const QString wanted = chosen.value_or(queues.front().name.toUpper());
        return {PrinterChoice::Path::chosenPrinter, firstContaining(queues, wanted).name, wanted};
    }

    std::optional<QString> reportDefault;
    if (config && config->impressoraPadrao)
        reportDefault = config->impressoraPadrao->toUpper();
    // "--" stands for a missing name: as a rule no queue is called that.
    const QString &queue = firstContaining(queues, reportDefault.value_or(QStringLiteral("--"))).name;
    return {PrinterChoice::Path::reportDefault, queue, reportDefault};
}

} // namespace vorda
