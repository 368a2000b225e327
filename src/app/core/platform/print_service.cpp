#include "app/core/platform/print_service.h"

#include "app/core/utils/debug_log.h"

#include <QCoroSignal>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPageRanges>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("print");

// Pages are rendered no finer than this: receipt printers print at 203 dpi, office
// printers gain nothing visible above it, and a long page at 1200 dpi would take hundreds
// of megabytes.
constexpr int kMaxRenderDpi = 300;

// IPP names hold at most 255 octets.
constexpr int kMaxJobNameBytes = 255;

// A PDF may carry a little junk before its header; readers look this far for it.
constexpr int kPdfHeaderWindow = 1024;

bool looksLikePdf(const QByteArray &bytes)
{
    return bytes.left(kPdfHeaderWindow).contains("%PDF-");
}

// A job title the spooler takes as it is: no control characters and within the size of an
// IPP name, cut on a character boundary.
QByteArray jobTitle(const QString &jobName)
{
    QString title;
    title.reserve(jobName.size());
    for (const QChar c : jobName)
        title.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
    title = title.simplified();
    if (title.isEmpty())
        title = CupsPrintService::defaultJobName();
    QByteArray utf8 = title.toUtf8();
    if (utf8.size() > kMaxJobNameBytes) {
        int cut = kMaxJobNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return utf8;
}

QString cupsError()
{
    const char *text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown spooler error");
}

// The spooler's destination list, freed when it goes out of scope.
class Destinations {
public:
    Destinations()
        : m_count(cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests))
        , m_status(cupsLastError())
    {
    }
    ~Destinations() { cupsFreeDests(m_count, m_dests); }
    Destinations(const Destinations &) = delete;
    Destinations &operator=(const Destinations &) = delete;

    // Whether the spooler answered at all; a running spooler without queues answers
    // "not found".
    bool reached() const
    {
        return m_count > 0 || m_status <= IPP_STATUS_OK_EVENTS_COMPLETE
               || m_status == IPP_STATUS_ERROR_NOT_FOUND;
    }

    QList<PrinterQueue> queues() const
    {
        QList<PrinterQueue> list;
        for (int i = 0; i < m_count; ++i) {
            // Instances are saved option sets of a queue, not queues of their own.
            if (m_dests[i].instance)
                continue;
            list.append({QString::fromUtf8(m_dests[i].name), m_dests[i].is_default != 0});
        }
        return list;
    }

    // The queue's own name as the spooler spells it (names are compared ignoring case).
    std::optional<QByteArray> find(const QByteArray &name) const
    {
        const cups_dest_t *dest = cupsGetDest(name.constData(), nullptr, m_count, m_dests);
        if (!dest)
            return std::nullopt;
        return QByteArray(dest->name);
    }

private:
    cups_dest_t *m_dests = nullptr;
    int m_count = 0;
    ipp_status_t m_status = IPP_STATUS_OK;
};

class Options {
public:
    explicit Options(const PrintOptions &options)
    {
        if (options.media && !options.media->isEmpty())
            add("media", *options.media);
        if (options.copies > 1)
            add("copies", QString::number(options.copies));
        for (const auto &[name, value] : options.extra)
            add(name.toUtf8(), value);
    }
    ~Options() { cupsFreeOptions(m_count, m_options); }
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;

    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    void add(const QByteArray &name, const QString &value)
    {
        if (name.isEmpty())
            return;
        m_count = cupsAddOption(name.constData(), value.toUtf8().constData(), m_count, &m_options);
    }

    cups_option_t *m_options = nullptr;
    int m_count = 0;
};

PrintResult submit(const QByteArray &queue, const QByteArray &title, const QByteArray &pdf,
                   const PrintOptions &printOptions)
{
    const Options options(printOptions);
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(),
                                    options.count(), options.options());
    if (jobId <= 0)
        return PrintResult::refused(QStringLiteral("the queue %1 refused the job: %2")
                                        .arg(QString::fromUtf8(queue), cupsError()));

    // A job that was created but not filled in is cancelled, so it does not sit on the
    // queue waiting for a document that never comes.
    const auto abandon = [&](const QString &why) {
        const QString text = QStringLiteral("the queue %1 did not take the document: %2")
                                 .arg(QString::fromUtf8(queue), why);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 1);
        return PrintResult::refused(text);
    };

    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), jobId, title.constData(),
                          CUPS_FORMAT_PDF, 1)
        != HTTP_STATUS_CONTINUE)
        return abandon(cupsError());

    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype offset = 0; offset < pdf.size(); offset += kChunk) {
        const qsizetype length = std::min(kChunk, pdf.size() - offset);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + offset, size_t(length))
            != HTTP_STATUS_CONTINUE) {
            const QString why = cupsError();
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData());
            return abandon(why);
        }
    }

    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return abandon(cupsError());

    return {true, jobId, {}};
}

// A PDF opened for rendering. The reader works on a private temporary file, which lives
// as long as the document.
class OpenPdf {
public:
    bool open(const QByteArray &bytes)
    {
        if (!looksLikePdf(bytes))
            return false;
        m_file.setFileTemplate(QDir::tempPath() + QStringLiteral("/vorda-print-XXXXXX.pdf"));
        if (!m_file.open() || m_file.write(bytes) != bytes.size() || !m_file.flush())
            return false;
        return m_document.load(m_file.fileName()) == QPdfDocument::Error::None
               && m_document.pageCount() > 0;
    }

    QPdfDocument &document() { return m_document; }

private:
    QTemporaryFile m_file;
    QPdfDocument m_document;
};

// Settles once with the dialog's result, or as cancelled when the dialog is destroyed
// before it finished (its parent went away), so the awaiting print always resumes.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    explicit DialogOutcome(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogOutcome::settle);
        connect(dialog, &QObject::destroyed, this, [this] { settle(QDialog::Rejected); });
    }

Q_SIGNALS:
    void settled(int result);

private:
    void settle(int result)
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT settled(result);
    }

    bool m_done = false;
};

// The printer starts on the document's own page size, so a receipt offers the roll.
void matchPageSize(QPrinter &printer, QPdfDocument &document)
{
    QSizeF size = document.pagePointSize(0);
    if (size.isEmpty())
        return;
    const bool landscape = size.width() > size.height();
    if (landscape)
        size.transpose();
    printer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool renderPages(QPdfDocument &document, QPrinter &printer)
{
    const int pageCount = document.pageCount();
    QList<int> pages;
    const QPageRanges ranges = printer.pageRanges();
    const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
    for (int page = 1; page <= pageCount; ++page) {
        if (!ranged || ranges.contains(page))
            pages.append(page - 1);
    }
    if (pages.isEmpty())
        return false;

    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const int dpi = std::min(printer.resolution(), kMaxRenderDpi);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());

    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (const int page : pages) {
            if (!first && !printer.newPage()) {
                painter.end();
                return false;
            }
            first = false;

            const QSizeF points = document.pagePointSize(page);
            const QSize pixels(std::max(1, int(std::ceil(points.width() * dpi / 72.0))),
                               std::max(1, int(std::ceil(points.height() * dpi / 72.0))));
            const QImage image = document.render(page, pixels);
            if (image.isNull()) {
                painter.end();
                return false;
            }
            const QSizeF target = points.scaled(area.size(), Qt::KeepAspectRatio);
            const QRectF rect(QPointF(area.left() + (area.width() - target.width()) / 2, area.top()),
                              target);
            painter.drawImage(rect, image);
        }
    }
    return painter.end();
}

std::unique_ptr<PrintService> &instanceSlot()
{
    static std::unique_ptr<PrintService> instance;
    return instance;
}

} // namespace

PrintOptions PrintOptions::receipt(double widthMm, double lengthMm)
{
    PrintOptions options;
    options.media = QStringLiteral("Custom.%1x%2mm")
                        .arg(QString::number(widthMm, 'g', 6), QString::number(lengthMm, 'g', 6));
    return options;
}

QString CupsPrintService::defaultJobName()
{
    return QStringLiteral("Tavro Vorda");
}

QCoro::Task<QList<PrinterQueue>> CupsPrintService::printers()
{
    const Destinations destinations;
    if (!destinations.reached())
        debugLog(kTag, QStringLiteral("the spooler cannot be reached: %1").arg(cupsError()));
    co_return destinations.queues();
}

QCoro::Task<PrintResult> CupsPrintService::printPdf(QByteArray pdf, QString printer, QString jobName,
                                                    PrintOptions options)
{
    const auto refuse = [&](const QString &why) {
        debugLog(kTag, why);
        return PrintResult::refused(why);
    };

    if (printer.trimmed().isEmpty())
        co_return refuse(QStringLiteral("no printer was named"));
    if (pdf.isEmpty())
        co_return refuse(QStringLiteral("there is no document to print on %1").arg(printer));
    if (!looksLikePdf(pdf))
        co_return refuse(QStringLiteral("the document for %1 is not a PDF").arg(printer));

    std::optional<QByteArray> queue;
    {
        const Destinations destinations;
        if (!destinations.reached())
            co_return refuse(QStringLiteral("the spooler cannot be reached to print on %1: %2")
                                 .arg(printer, cupsError()));
        queue = destinations.find(printer.toUtf8());
    }
    if (!queue)
        co_return refuse(QStringLiteral("the printer %1 is not installed").arg(printer));

    const PrintResult result = submit(*queue, jobTitle(jobName), pdf, options);
    if (!result.accepted)
        debugLog(kTag, result.error);
    co_return result;
}

QCoro::Task<bool> CupsPrintService::printWithDialog(QByteArray pdf, QString jobName,
                                                    QPointer<QWidget> parent)
{
    OpenPdf document;
    if (!document.open(pdf)) {
        debugLog(kTag, QStringLiteral("the print dialog got no readable PDF"));
        co_return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(jobTitle(jobName)));
    matchPageSize(printer, document.document());

    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent.data());
    dialog->setMinMax(1, document.document().pageCount());
    DialogOutcome outcome(dialog);
    dialog->open();
    const std::optional<int> result = co_await qCoro(&outcome, &DialogOutcome::settled);

    // The dialog points at the printer on this frame: it goes first.
    delete dialog.data();
    if (result.value_or(QDialog::Rejected) != QDialog::Accepted)
        co_return false;

    const bool printed = renderPages(document.document(), printer);
    if (!printed)
        debugLog(kTag, QStringLiteral("the pages could not be printed on %1").arg(printer.printerName()));
    co_return printed;
}

bool CupsPrintService::renderToPrinter(const QByteArray &pdf, QPrinter &printer)
{
    OpenPdf document;
    return document.open(pdf) && renderPages(document.document(), printer);
}

PrintService &printService()
{
    auto &instance = instanceSlot();
    if (!instance)
        instance = std::make_unique<CupsPrintService>();
    return *instance;
}

std::unique_ptr<PrintService> replacePrintService(std::unique_ptr<PrintService> service)
{
    return std::exchange(instanceSlot(), std::move(service));
}

} // namespace vorda

#include "print_service.moc"
