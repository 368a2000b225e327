#include "app/shared/pdf_preview/view_pdf_dialog.h"
#include "design/theme/app_palette.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/platform/print_service.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/shared/pdf_preview/file_viewer.h"
#include "app/shared/pdf_preview/pdf_dialog_ui.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QUuid>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("viewPdfDialog");

// A file name holds at most this many bytes (NAME_MAX on Linux and most systems).
constexpr qsizetype kMaxFileNameBytes = 255;
// What follows the name part: "-", a UUID's 36 characters and ".pdf".
constexpr qsizetype kPreviewSuffixBytes = 1 + 36 + 4;

// Characters that must not reach a file name: a separator would move the file out of the
// temporary folder; control characters, and the invisible format characters among which
// the bidirectional overrides (U+202E shows "fdp.exe" as "exe.pdf"), would make the name
// lie about itself in a file manager or a terminal.
bool unsafeInFileName(char32_t c)
{
    if (c == U'/' || c == U'\\')
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The document's name as it goes into the preview file's name: unsafe characters replaced
// by "_", a leading dot too (it would hide the file), and cut on a character boundary so
// that the whole file name fits the file system's limit.
QString fileNamePart(const QString &name)
{
    QString part;
    qsizetype bytes = 0;
    const QList<uint> characters = name.toUcs4();
    for (const uint code : characters) {
        const char32_t c = unsafeInFileName(code) ? U'_' : char32_t(code);
        const QString text = QString::fromUcs4(&c, 1);
        const qsizetype size = text.toUtf8().size();
        if (bytes + size > kMaxFileNameBytes - kPreviewSuffixBytes)
            break;
        part += text;
        bytes += size;
    }
    if (part.startsWith(QLatin1Char('.')))
        part[0] = QLatin1Char('_');
    if (part.isEmpty())
        part = QStringLiteral("documento");
    return part;
}

// A document may hold a customer's data: only its owner reads the file. The file is new
// (its name carries a fresh UUID); one already there is refused rather than followed.
bool writeFlushed(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        written += n;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Bytes that are no readable PDF (an error page served in its place, a cut download) are
// never written out as ".pdf" nor handed to a printer: the operator is told instead.
void showInvalidPdf()
{
    pdf_detail::showNotice(pdf_detail::Notice::failure, QStringLiteral("PDF inválido"),
                           QStringLiteral("O PDF não foi gerado corretamente, tente novamente mais tarde."), 4);
}

// Keeps the dialog's actions alive until a started action ends, even when the dialog
// closed meanwhile.
QCoro::Task<void> holding(std::shared_ptr<PdfDialogActions> actions, QCoro::Task<void> task)
{
    co_await std::move(task);
}

// The system print dialog over the current screen.
QCoro::Task<bool> systemDialog(const QByteArray &pdf)
{
    return printService().printWithDialog(pdf, QString(), kGlobalKeyNavigator().currentContext());
}

} // namespace

QString pdfDialogTitle(const QString &name)
{
    QString title = name;
    title.replace(QLatin1Char('_'), QLatin1Char(' '));
    return QStringLiteral("Documento ") + title;
}

PdfDialogActions::PdfDialogActions(std::optional<QByteArray> pdf, QString name,
                                   ViewPdfOptions options, QObject *parent)
    : QObject(parent)
    , m_pdf(std::move(pdf))
    , m_name(std::move(name))
    , m_options(std::move(options))
{
}

QString PdfDialogActions::previewPath(const QString &name)
{
    return QDir::tempPath() + QLatin1Char('/') + fileNamePart(name) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".pdf");
}

QCoro::Task<void> PdfDialogActions::preview()
{
    if (!m_pdf)
        co_return;
    if (!readPdfInfo(*m_pdf)) {
        showInvalidPdf();
        co_return;
    }
    const QString path = previewPath(m_name);
    if (!writeFlushed(path, *m_pdf)) {
        debugLog(kTag, QStringLiteral("could not write ") + path);
        co_return;
    }
    co_await fileViewer().open(path);
}

QCoro::Task<void> PdfDialogActions::printCustom()
{
    if (!m_pdf)
        co_return;
    if (!readPdfInfo(*m_pdf)) {
        showInvalidPdf();
        co_return;
    }
    const QByteArray pdf = *m_pdf;
    co_await systemDialog(pdf);
}

QCoro::Task<bool> PdfDialogActions::generate()
{
    QPointer<PdfDialogActions> self(this);
    const PdfGenerator job = m_options.onGenerate;
    pdf_detail::GenerationOutcome outcome = co_await pdf_detail::runGeneration(job);
    if (outcome.failure) {
        const QString text = outcome.failure->text + QStringLiteral("\n\n") + outcome.failure->trace;
        std::function<QWidget *()> body = [text] {
            auto *label = new QLabel(text);
            label->setObjectName(QStringLiteral("generationError"));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            return label;
        };
        QCoro::Task<void> closed = pdf_detail::showDialog(QStringLiteral("Erro ao gerar PDF"),
                                                          AppIcon{QStringLiteral("picture_as_pdf")},
                                                          AppPalette::danger(), std::nullopt, 1.0 / 3,
                                                          std::move(body));
        co_await std::move(closed);
        co_return false;
    }
    if (!self)
        co_return false;
    if (outcome.bytes && !outcome.bytes->isEmpty()) {
        m_pdf = std::move(outcome.bytes);
        Q_EMIT pdfChanged();
    }
    co_return true;
}

QCoro::Task<void> PdfDialogActions::print()
{
    QPointer<PdfDialogActions> self(this);
    const records::Json defaultPrinter = co_await Memory1::read(Keys::defaultPrinter);
    const records::Json memoryPrinter = co_await Memory1::read(Keys::memoryPrinter);
    if (!self)
        co_return;

    bool generated = true;
    if (m_options.onGenerate) {
        generated = co_await generate();
        if (!self)
            co_return;
    }
    const std::optional<PdfInfo> info = generated && m_pdf ? readPdfInfo(*m_pdf) : std::nullopt;
    if (!info) {
        showInvalidPdf();
        co_return;
    }
    const QByteArray pdf = *m_pdf;

    const QList<PrinterQueue> queues = co_await printService().printers();
    if (!self)
        co_return;
    const PrinterChoice choice = choosePrinter(defaultPrinter, memoryPrinter, m_options.config, queues);
    if (choice.path == PrinterChoice::Path::noPrinters) {
        pdf_detail::showNotice(pdf_detail::Notice::warning,
                               QStringLiteral("Nenhuma impressora encontrada"), std::nullopt, 4);
        co_await systemDialog(pdf);
        co_return;
    }

    // A direct print carries no job name of its own, and goes out on paper of the document's
    // own size (a receipt roll stays a receipt). Anything short of a job the spooler took
    // (a refusal, no job id, an unknown queue, a spooler that cannot be reached, a call that
    // failed) is a print that did not happen: the operator is told, and gets the system
    // dialog to print it some other way.
    const PrintOptions options = PrintOptions::forPage(info->firstPageSize);
    bool failed = false;
    try {
        QCoro::Task<PrintResult> printing = printService().printPdf(pdf, choice.queue, QString(), options);
        const PrintResult result = co_await std::move(printing);
        if (!result.accepted || result.jobId <= 0) {
            debugLog(kTag, QStringLiteral("the spooler did not take the job on ") + choice.queue
                               + QStringLiteral(": ") + result.error);
            failed = true;
        }
    } catch (...) {
        debugLog(kTag, QStringLiteral("printing on ") + choice.queue + QStringLiteral(" failed: ")
                           + describeException(std::current_exception()));
        failed = true;
    }
    if (!failed || !self)
        co_return;
    if (choice.path == PrinterChoice::Path::chosenPrinter) {
        pdf_detail::showNotice(pdf_detail::Notice::warning, QStringLiteral("Impressora não localizada"),
                               QStringLiteral("impressora ") + choice.wanted.value_or(QString())
                                   + QStringLiteral(" nao localizada"),
                               4);
    } else {
        pdf_detail::showNotice(pdf_detail::Notice::warning, QStringLiteral("Impressora não encontrada"),
                               std::nullopt, 4);
    }
    co_await systemDialog(pdf);
}

namespace {

struct DialogRequest {
    std::optional<QByteArray> pdfBytes;
    QString name;
    double heightRatio;
    double widthRatio;
    ViewPdfOptions options;
};

// The arguments live on the heap for the whole dialog: the coroutine only holds a pointer.
QCoro::Task<void> runDialog(std::shared_ptr<const DialogRequest> request)
{
    if (!request->pdfBytes && !request->options.onGenerate) {
        pdf_detail::showNotice(pdf_detail::Notice::failure, QStringLiteral("PDF inválido"),
                               QStringLiteral("Nenhum PDF foi informado gerado."), 4);
        co_return;
    }

    auto actions = std::make_shared<PdfDialogActions>(request->pdfBytes, request->name, request->options);
    // Each action runs on its own; the dialog does not wait for it.
    auto onPreview = [actions] { launchTask(holding(actions, actions->preview()), kTag); };
    auto onPrint = [actions] { launchTask(holding(actions, actions->print()), kTag); };
    auto onPrintCustom = [actions] { launchTask(holding(actions, actions->printCustom()), kTag); };

    if (request->options.printOnStart) {
        co_await QCoro::sleepFor(request->options.printOnStartDelay);
        pdf_detail::showNotice(pdf_detail::Notice::warning, QStringLiteral("Impressão enviada"),
                               std::nullopt, 2);
        onPrint();
    }

    ReportDialogContent::Options body{onPreview, onPrint, onPrintCustom, request->options.hidePreview,
                                      request->options.customInfo};
    std::function<QWidget *()> build = [body] { return new ReportDialogContent(body); };
    QCoro::Task<void> closed = pdf_detail::showDialog(pdfDialogTitle(request->name), AppIcon{QStringLiteral("print")},
                                                      AppPalette::info(), request->heightRatio,
                                                      request->widthRatio, std::move(build));
    co_await std::move(closed);
}

} // namespace

QCoro::Task<void> viewPdfDialog(std::optional<QByteArray> pdfBytes, QString name, double heightRatio,
                                double widthRatio, ViewPdfOptions options)
{
    return runDialog(std::make_shared<const DialogRequest>(DialogRequest{
        std::move(pdfBytes), std::move(name), heightRatio, widthRatio, std::move(options)}));
}

} // namespace vorda
