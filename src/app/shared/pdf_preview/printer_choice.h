#pragma once

#include "app/core/platform/print_service.h"
#include "records/configuracao_relatorio_item.h"
#include "records/json_record.h"

#include <QList>
#include <QString>

#include <optional>

namespace vorda {

// The stored value of Keys.defaultPrinter that means "print each report on its own
// default printer".
inline const QString kPadraoLedrano = QStringLiteral("Padrao Ledrano");

// Which queue a report goes to, and why.
struct PrinterChoice {
    enum class Path {
        // No queue is installed: only the system print dialog is left.
        noPrinters,
        // The station's default printer, or the printer remembered for the report.
        chosenPrinter,
        // "Padrao Ledrano" and nothing remembered: the report's own default printer.
        reportDefault,
    };
    Path path = Path::noPrinters;
    // The queue to print on (empty with noPrinters).
    QString queue;
    // The upper-cased name looked for, as the notices name it; absent when none was set.
    std::optional<QString> wanted;

    friend bool operator==(const PrinterChoice &, const PrinterChoice &) = default;
};

// Picks the queue for a report from the stored settings:
// - defaultPrinter: the stored Keys.defaultPrinter (null when unset; a value that is not
//   a text counts as unset);
// - memoryPrinter: the stored Keys.memoryPrinter, report code to printer name (null when
//   unset; a value that is not a map counts as unset);
// - config: the report's configuration, when the caller has one;
// - queues: the installed queues, in the order the print service lists them.
// Names compare upper-cased and by containment ("HP" matches "HP LaserJet"), against every
// queue's name first and then against every queue's description; a name that matches
// nothing falls back to the first queue.
PrinterChoice choosePrinter(const records::Json &defaultPrinter,
                            const records::Json &memoryPrinter,
                            const std::optional<ConfiguracaoRelatorioItem> &config,
                            const QList<PrinterQueue> &queues);

} // namespace vorda
