/*
 * Prints a sale as a thermal order, a configured report or an NFC-e, chosen in the options dialog
 * that onReport opens. Reading, generating and authorising run inside loadingWrapper, and a
 * missing result ends the flow before a viewer or a printer is involved. The NFC-e road first
 * makes sure that the note is issued, then shows it in the viewer or sends it to a printer, with
 * the system print dialog as the way out when no printer fits or the print is refused.
 */
#include "app/modules/invoice/flows/invoice_printing.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/reports/report_repository.h"
#include "app/modules/fiscal/fiscal_note_info.h"
#include "app/modules/fiscal/nfce_dialog.h"
#include "app/modules/invoice/components/reimpress_dialog.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "app/shared/pdf_preview/view_pdf_dialog.h"
#include "design/theme/app_palette.h"

namespace vorda {

namespace {

using records::Json;

// These situacao values steer the NFC-e road: 1 is sent to authorisation, 2 and 3 may be printed,
// and another value is refused by issuedNote.
constexpr qint64 kOpenNote = 1;
constexpr qint64 kContingencyNote = 2;
constexpr qint64 kAuthorisedNote = 3;

const QString kIssuanceCode = QStringLiteral("LIBEMISSAONFCE");
const QString kIssuanceReason = QStringLiteral("Emissão fiscal");
const QString kNotIssued = QStringLiteral("show-A emissão fiscal não foi concluída.");
// Held in upper case because wantedPrinter upper-cases the stored name before comparing the two.
const QString kPadraoLedranoUpper = QStringLiteral("PADRAO LEDRANO");
const QString kSaleModule = QStringLiteral("orcamento");
constexpr QRgb kOptionsBlue = AppPalette::kInfo;
constexpr double kReportHeightRatio = 2.0 / 3.0;
constexpr double kReportWidthRatio = 1 / 1.3;

// What the options dialog is opened with: the sale's report configurations and its live
// fiscal note.
struct PrintChoices {
    std::vector<ConfiguracaoRelatorioItem> configs;
    // Empty when no note was found for the sale; its presence shapes the options offered, and
    // _printNfce prints from it.
    std::optional<NotaFiscal> note;
};

// The thermal order print: the PDF and the configuration of its report, if any.
struct DefaultReport {
    // None when no configuration carries the default report code; the PDF is requested all the
    // same.
    std::optional<ConfiguracaoRelatorioItem> config;
    std::optional<QByteArray> pdf;
};

// The sale the print roads act on: the table's, or else the one given.
std::optional<Orcamento> saleOf(const std::optional<TableModel> &table, const std::optional<Orcamento> &sale)
{
    // The table's sale wins even when both are given. onReport passes both on to onDefaultReport,
    // which therefore arrives at the same sale.
    if (table && table->invoice())
        return table->invoice();
    return sale;
}

QCoro::Task<void> showNoSale()
{
    co_await kDefaultSnackBar(NoticeKind::failure, QStringLiteral("Nenhum orçamento selecionado"),
                              {.message = QStringLiteral("Verifique o orçamento atual e tente novamente.")});
}

QString reportName(const Orcamento &sale)
{
    // Sale 42 gives "pedido_42", and a sale without an id gives "pedido_0".
    return QStringLiteral("pedido_") + QString::number(sale.id.value_or(0));
}

QCoro::Task<PrintChoices> readPrintChoices(qint64 saleId)
{
    PrintChoices choices;
    // The reads run one after the other, and a failure in either throws, so the options dialog
    // does not open with half of its data.
    choices.configs = co_await ReportRepository::getReportConfigs(kSaleModule);
    choices.note = co_await InvoiceRepository::getNoteByInvoice(saleId);
    co_return choices;
}

QCoro::Task<DefaultReport> readDefaultReport(qint64 saleId)
{
    DefaultReport report;
    const std::vector<ConfiguracaoRelatorioItem> configs = co_await ReportRepository::getReportConfigs(kSaleModule);
    for (const ConfiguracaoRelatorioItem &config : configs) {
        // The first configuration with the default code wins; later ones with the same code are
        // not looked at.
        if (config.codigoRelatorio == InvoicePrinting::kDefaultReportCode) {
            report.config = config;
            break;
        }
    }
    report.pdf = co_await ReportRepository::generateReport(InvoicePrinting::kDefaultReportCode,
                                                           InvoicePrinting::reportParameters(saleId));
    co_return report;
}

QCoro::Task<std::optional<PrintOption>> choosePrintOption(const Orcamento &sale, std::vector<PrintOption> options,
                                                         PrintOptionsTimings timings)
{
    ConfirmationDialogOptions<PrintOption> dialog;
    dialog.subtitle = QStringLiteral("Orçamento ") + QString::number(sale.id.value_or(0));
    dialog.icon = AppIcon{QStringLiteral("print")};
    dialog.accentColor = QColor::fromRgba(kOptionsBlue);
    // No standard buttons: the choice has to come from PrintOptionsContent. The lambda below owns
    // the moved list, so it does not depend on this function's parameters when the content is
    // built.
    dialog.hasConfirmAction = false;
    dialog.hasCancelAction = false;
    dialog.widthRatio = 0.5;
    dialog.maxWidth = 760;
    dialog.contentWidget = [options = std::move(options), timings]() -> QWidget * {
        return new PrintOptionsContent(options, timings);
    };
    co_return co_await kShowConfirmationDialogWithReturn<PrintOption>(QStringLiteral("Opções de impressão"),
                                                                      std::move(dialog));
}

// A configured report: generated for the sale and shown in the viewer with its
// configuration; an empty reply ends here without a word.
QCoro::Task<void> openConfiguredReport(Orcamento sale, ConfiguracaoRelatorioItem config)
{
    const QString code = config.codigoRelatorio.value_or(QString());
    const Json parameters = InvoicePrinting::reportParameters(sale.id.value_or(0));
    // Two layers of optional: the outer one is empty when the loading failed, the inner one when
    // the report came back without a PDF.
    std::optional<std::optional<QByteArray>> pdf = co_await loadingWrapper(
        [code, parameters]() { return ReportRepository::generateReport(code, parameters); },
        LoadingWrapperOptions<std::optional<QByteArray>>{
            .titleMessage = QStringLiteral("Não foi possível gerar o relatório")});
    if (!pdf || !*pdf)
        co_return;
    ViewPdfOptions options;
    options.config = std::move(config);
    co_await viewPdfDialog(std::move(**pdf), reportName(sale), kReportHeightRatio, kReportWidthRatio,
                           std::move(options));
}

// What the NFC-e print has gathered before it prints.
struct NfcePrint {
    std::optional<QByteArray> pdf;
    PdfCustomInfo info;
    // Chooses in _printNfce between the viewer and printing straight away.
    bool showInfo = false;
};

bool issued(const NotaFiscal &note)
{
    return note.situacao == kAuthorisedNote || note.situacao == kContingencyNote;
}

// The note to print: one still open is sent to authorisation first, under the issuance
// right that issuing a note asks for; a refused prompt ends here without a word. Only an
// authorised or contingency note goes on: an authorisation without a verdict, a re-read
// that finds nothing, or a note still processing would otherwise be printed as
// "Autorizado" without ever having been issued.
QCoro::Task<NotaFiscal> issuedNote(NotaFiscal note)
{
    if (note.situacao == kOpenNote) {
        const NotaFiscal given = note;
        std::function<QCoro::Task<std::optional<NotaFiscal>>(RunContext)> authorize =
            [given](RunContext run) { return InvoiceRepository::authorizeNfce(given, std::move(run)); };
        // The outer optional is empty when the authorised run gave no result, the inner one when
        // it ran but brought no note. In the second case the note keeps situacao 1 and falls to
        // the check below, while a note that comes back with 3 replaces it and passes.
        std::optional<std::optional<NotaFiscal>> authorised =
            co_await AccessRepository::runAuthorized<std::optional<NotaFiscal>>(std::move(authorize), kIssuanceReason,
                                                                              kIssuanceCode);
        if (!authorised)
            throw TextFailure(QStringLiteral("ignore-Operação cancelada"));
        if (*authorised)
            note = std::move(**authorised);
    }
    if (!issued(note))
        throw TextFailure(kNotIssued);
    co_return note;
}

QCoro::Task<NfcePrint> gatherNfce(NotaFiscal note)
{
    // Has to come first: the info and the printed document are both made from the note returned
    // here, not from the one passed in.
    const NotaFiscal printed = co_await issuedNote(std::move(note));
    NfcePrint print;
    print.info = buildFiscalNoteInfo(printed);
    // A stored true is required, so with nothing stored the note is printed without the viewer.
    print.showInfo = (co_await Memory1::read(Keys::mostrarDialogoInfoNfce)) == Json(true);
    print.pdf = (co_await InvoiceRepository::printNfce(printed)).first;
    co_return print;
}

// A stored printer name is what the operator saw on the printer ("Caixa 2"), while a CUPS
// queue name cannot hold a blank: the queue names are looked through first, then the
// printers' descriptions.
std::optional<QString> firstContaining(const QList<PrinterQueue> &queues, const QString &wanted)
{
    // Matches by substring, against a text that must already be upper case. Two full passes let a
    // queue name further down the list beat an earlier description. For example, "CAIXA 2" misses
    // a queue named "Caixa_2" in the first pass and finds it in the second through the description
    // "Caixa 2".
    for (const PrinterQueue &queue : queues) {
        if (queue.name.toUpper().contains(wanted))
            return queue.name;
    }
    for (const PrinterQueue &queue : queues) {
        // The description just helps to find the queue; the name is what goes back, since printPdf
        // is called with it.
        if (!queue.description.isEmpty() && queue.description.toUpper().contains(wanted))
            return queue.name;
    }
    return std::nullopt;
}

std::optional<QString> wantedPrinter(const Json &defaultPrinter)
{
    // None stands for no particular printer: nothing stored as text, or the standard entry in
    // whatever case. directPrinter then takes the first queue.
    if (!defaultPrinter.is_string())
        return std::nullopt;
    const QString wanted = records::toQString(defaultPrinter.get<std::string>()).toUpper();
    if (wanted == kPadraoLedranoUpper)
        return std::nullopt;
    return wanted;
}

QCoro::Task<void> systemDialog(QByteArray pdf, QString jobName)
{
    co_await printService().printWithDialog(std::move(pdf), std::move(jobName),
                                            kGlobalKeyNavigator().currentContext());
}

} // namespace

QCoro::Task<void> InvoicePrinting::onReport(QPointer<QWidget> context, std::optional<TableModel> table,
                                            std::optional<Orcamento> sale, PrintOptionsTimings timings)
{
    // Remembered before the first await, because later a null pointer could mean either a widget
    // that was destroyed or one that was not given. Just the first case stops the flow after the
    // dialog.
    const bool hadContext = !context.isNull();
    const std::optional<Orcamento> found = saleOf(table, sale);
    if (!found) {
        co_await showNoSale();
        co_return;
    }
    const qint64 saleId = found->id.value_or(0);
    std::optional<PrintChoices> choices = co_await loadingWrapper(
        [saleId]() { return readPrintChoices(saleId); },
        LoadingWrapperOptions<PrintChoices>{
            .titleMessage = QStringLiteral("Não foi possível carregar as opções de impressão")});
    if (!choices)
        co_return;
    std::optional<PrintOption> chosen =
        co_await choosePrintOption(*found, buildPrintOptions(choices->configs, choices->note.has_value()), timings);
    if (!chosen || (hadContext && !context))
        co_return;
    switch (chosen->id) {
    case PrintOption::kReprintId:
        co_await onReimpressDialog(std::move(table));
        break;
    case PrintOption::kThermalId:
        co_await onDefaultReport(std::move(table), std::move(sale));
        break;
    case PrintOption::kGenerateNfceId:
        co_await onNFCEDialog(*found, false);
        break;
    case PrintOption::kPrintNfceId:
        // The choice holds an id and not the note, so the note read for the dialog is used,
        // provided there is one.
        if (choices->note)
            co_await _printNfce(std::move(*choices->note));
        break;
    // Ids outside the fixed ones stand for configured reports, whose configuration travels inside
    // the chosen option.
    default:
        co_await openConfiguredReport(*found, chosen->config.value_or(ConfiguracaoRelatorioItem{}));
        break;
    }
}

QCoro::Task<void> InvoicePrinting::onDefaultReport(std::optional<TableModel> table, std::optional<Orcamento> sale)
{
    // Repeats the check of onReport, so it also holds when this method is called on its own.
    const std::optional<Orcamento> found = saleOf(table, sale);
    if (!found) {
        co_await showNoSale();
        co_return;
    }
    const qint64 saleId = found->id.value_or(0);
    std::optional<DefaultReport> report = co_await loadingWrapper(
        [saleId]() { return readDefaultReport(saleId); },
        LoadingWrapperOptions<DefaultReport>{.titleMessage = QStringLiteral("Não foi possível gerar a impressão")});
    if (!report)
        co_return;
    ViewPdfOptions options;
    options.config = std::move(report->config);
    options.printOnStart = true;
    // A missing PDF is the viewer's to tell.
    co_await viewPdfDialog(std::move(report->pdf), reportName(*found), kReportHeightRatio, kReportWidthRatio,
                           std::move(options));
}

Json InvoicePrinting::reportParameters(qint64 saleId)
{
    // For sale 42 the result is [{"nome": "id", "valor": "42"}]: an array with one entry, and the
    // id as text.
    return Json::array({Json{{"nome", "id"}, {"valor", std::to_string(saleId)}}});
}

std::optional<QString> InvoicePrinting::directPrinter(const Json &defaultPrinter, const QList<PrinterQueue> &queues)
{
    if (queues.isEmpty())
        return std::nullopt;
    // Without a preference the first queue is taken. A named printer that matches no queue gives
    // none instead of some other printer, so that the caller can tell the operator which one was
    // missed.
    const std::optional<QString> wanted = wantedPrinter(defaultPrinter);
    if (!wanted)
        return queues.front().name;
    return firstContaining(queues, *wanted);
}

QCoro::Task<void> InvoicePrinting::_printNfce(NotaFiscal note)
{
    const NotaFiscal given = note;
    std::optional<NfcePrint> print = co_await loadingWrapper(
        [given]() { return gatherNfce(given); },
        LoadingWrapperOptions<NfcePrint>{.titleMessage = QStringLiteral("Não foi possível imprimir a NFC-e")});
    if (!print)
        co_return;
    // The id is read from the note as passed in; gatherNfce works on a copy and leaves this one
    // unchanged.
    const QString name = QStringLiteral("nfce-") + QString::number(given.id.value_or(0));
    // Without the viewer a missing PDF ends the flow quietly, while the viewer is opened even with
    // a missing one.
    if (!print->showInfo) {
        if (print->pdf)
            co_await _directPrint(*print->pdf, name);
        co_return;
    }
    ViewPdfOptions options;
    options.customInfo = print->info;
    co_await viewPdfDialog(print->pdf, name, 2.0 / 3.0, 2.0 / 3.0, std::move(options));
}

QCoro::Task<void> InvoicePrinting::_directPrint(QByteArray pdf, QString jobName)
{
    const QList<PrinterQueue> queues = co_await printService().printers();
    // The document can still be printed through the system dialog, after a notice that says why it
    // appears.
    if (queues.isEmpty()) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Nenhuma impressora encontrada"));
        co_await systemDialog(std::move(pdf), std::move(jobName));
        co_return;
    }
    const Json defaultPrinter = co_await Memory1::read(Keys::defaultPrinter);
    const std::optional<QString> printer = directPrinter(defaultPrinter, queues);
    // The queue list is not empty at this point, so no printer means that a named one was not
    // found, and the notice can give that name, in upper case.
    if (!printer) {
        const QString wanted = wantedPrinter(defaultPrinter).value_or(QString());
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Impressora não localizada"),
                                  {.message = QStringLiteral("Impressora ") + wanted + QStringLiteral(" não localizada")});
        co_await systemDialog(std::move(pdf), std::move(jobName));
        co_return;
    }
    // The document keeps its own page size: a receipt roll stays a roll.
    PrintOptions options;
    // A PDF whose info cannot be read is printed with the default options.
    if (const std::optional<PdfInfo> info = readPdfInfo(pdf))
        options = PrintOptions::forPage(info->firstPageSize);
    // The fallback dialog hangs on this flag and sits after the try block, because a catch handler
    // cannot co_await.
    bool accepted = false;
    try {
        // The document and the job name are passed without being moved, since the fallback below
        // still needs them.
        accepted = (co_await printService().printPdf(pdf, *printer, jobName, options)).accepted;
    } catch (const std::exception &error) {
        // A print service that fails instead of answering is a refused print all the same.
        debugLog(QStringLiteral("_directPrint"), QString::fromUtf8(error.what()));
    }
    if (!accepted) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Falha na impressão direta"));
        co_await systemDialog(std::move(pdf), std::move(jobName));
    }
}

} // namespace vorda
