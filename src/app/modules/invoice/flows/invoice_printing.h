#pragma once

#include "app/core/platform/print_service.h"
#include "app/data/tables/table_model.h"
#include "app/modules/invoice/components/print_options.h"
#include "records/json_record.h"
#include "records/nota_fiscal.h"
#include "records/orcamento.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace vorda {

// The print roads of a sale: the options dialog with the configured reports, the NFC-e
// and production reprint, the thermal order print, and the NFC-e print itself. The sale
// screen's print actions and checkout run them.
class InvoicePrinting {
public:
    // The report printed on the thermal printer.
    static inline const QString kDefaultReportCode = QStringLiteral("Pedido.PED0001");

    // Opens "Opções de impressão" for the table's sale (or `sale` when the table carries
    // none) and runs the chosen entry. `context` is the caller's widget: nothing is run
    // once it is gone.
    static QCoro::Task<void> onReport(QPointer<QWidget> context, std::optional<TableModel> table,
                                      std::optional<Orcamento> sale = std::nullopt,
                                      PrintOptionsTimings timings = {});
    // Prints the order through "Pedido.PED0001" at once, in the viewer, on that report's
    // printer.
    static QCoro::Task<void> onDefaultReport(std::optional<TableModel> table,
                                             std::optional<Orcamento> sale = std::nullopt);

    // Prints the note: one still open is first issued under the issuance right; only an
    // authorised or contingency note is printed, directly or in the viewer with its
    // details as the station's setting says.
    static QCoro::Task<void> _printNfce(NotaFiscal note);
    // Prints the PDF on the station's printer under the job name, keeping the PDF's page
    // size; every case that cannot print directly ends in the system print dialog.
    static QCoro::Task<void> _directPrint(QByteArray pdf, QString jobName = QString());

    // The parameters of every report of a sale: [{"nome": "id", "valor": "<sale id>"}].
    static records::Json reportParameters(qint64 saleId);
    // The queue a direct print goes to by the stored default printer; none when no queue
    // matches (or none is installed).
    static std::optional<QString> directPrinter(const records::Json &defaultPrinter,
                                                const QList<PrinterQueue> &queues);
};

} // namespace vorda
