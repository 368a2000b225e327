#include "app/modules/invoice/flows/invoice_printing.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/modules/fiscal/fiscal_note_info.h"
#include "app/shared/dialogs/notices.h"
#include "app/shared/pdf_preview/view_pdf_dialog.h"

namespace vorda {

namespace {

using records::Json;

constexpr qint64 kOpenNote = 1;
constexpr qint64 kContingencyNote = 2;
constexpr qint64 kAuthorisedNote = 3;

const QString kIssuanceCode = QStringLiteral("LIBEMISSAONFCE");
const QString kIssuanceReason = QStringLiteral("Emissão fiscal");
const QString kNotIssued = QStringLiteral("show-A emissão fiscal não foi concluída.");
const QString kPadraoLedranoUpper = QStringLiteral("PADRAO LEDRANO");

// What the NFC-e print has gathered before it prints.
struct NfcePrint {
    std::optional<QByteArray> pdf;
    PdfCustomInfo info;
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
    const NotaFiscal printed = co_await issuedNote(std::move(note));
    NfcePrint print;
    print.info = buildFiscalNoteInfo(printed);
    print.showInfo = (co_await Memory1::read(Keys::mostrarDialogoInfoNfce)) == Json(true);
    print.pdf = (co_await InvoiceRepository::printNfce(printed)).first;
    co_return print;
}

// A stored printer name is what the operator saw on the printer ("Caixa 2"), while a CUPS
// queue name cannot hold a blank: the queue names are looked through first, then the
// printers' descriptions.
std::optional<QString> firstContaining(const QList<PrinterQueue> &queues, const QString &wanted)
{
    for (const PrinterQueue &queue : queues) {
        if (queue.name.toUpper().contains(wanted))
            return queue.name;
    }
    for (const PrinterQueue &queue : queues) {
        if (!queue.description.isEmpty() && queue.description.toUpper().contains(wanted))
            return queue.name;
    }
    return std::nullopt;
}

std::optional<QString> wantedPrinter(const Json &defaultPrinter)
{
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

Json InvoicePrinting::reportParameters(qint64 saleId)
{
    return Json::array({Json{{"nome", "id"}, {"valor", std::to_string(saleId)}}});
}

std::optional<QString> InvoicePrinting::directPrinter(const Json &defaultPrinter, const QList<PrinterQueue> &queues)
{
    if (queues.isEmpty())
        return std::nullopt;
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
    const QString name = QStringLiteral("nfce-") + QString::number(given.id.value_or(0));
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
    if (queues.isEmpty()) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Nenhuma impressora encontrada"));
        co_await systemDialog(std::move(pdf), std::move(jobName));
        co_return;
    }
    const Json defaultPrinter = co_await Memory1::read(Keys::defaultPrinter);
    const std::optional<QString> printer = directPrinter(defaultPrinter, queues);
    if (!printer) {
        const QString wanted = wantedPrinter(defaultPrinter).value_or(QString());
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Impressora não localizada"),
                                  {.message = QStringLiteral("Impressora ") + wanted + QStringLiteral(" não localizada")});
        co_await systemDialog(std::move(pdf), std::move(jobName));
        co_return;
    }
    // The document keeps its own page size: a receipt roll stays a roll.
    PrintOptions options;
    if (const std::optional<PdfInfo> info = readPdfInfo(pdf))
        options = PrintOptions::forPage(info->firstPageSize);
    bool accepted = false;
    try {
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
