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
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("print");

// Pages are rendered no finer than this: receipt printers print at 203 dpi, office
// printers gain nothing visible above it, and a long page at 1200 dpi would take hundreds
// of megabytes.
constexpr int kMaxRenderDpi = 300;

// A print through the system dialog shows its progress once it takes longer than this,
// and looks at the pages done this often.
constexpr std::chrono::milliseconds kProgressDelay{400};
constexpr std::chrono::milliseconds kProgressTick{100};

// IPP names hold at most 255 octets.
constexpr int kMaxJobNameBytes = 255;

// A PDF may carry a little junk before its header; readers look this far for it.
constexpr int kPdfHeaderWindow = 1024;

bool looksLikePdf(const QByteArray &bytes)
{
    return bytes.left(kPdfHeaderWindow).contains("%PDF-");
}

// A job title the spooler takes as it is: no control characters and within the size of an
// IPP name, cut on a character boundary. Empty when the name holds nothing printable.
QByteArray jobTitle(const QString &jobName)
{
    QString title;
    title.reserve(jobName.size());
    for (const QChar c : jobName)
        title.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
    title = title.simplified();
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
    explicit Destinations(http_t *http)
        : m_count(http ? cupsGetDests2(http, &m_dests) : 0)
        , m_status(http ? cupsLastError() : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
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
            const char *info = cupsGetOption("printer-info", m_dests[i].num_options, m_dests[i].options);
            list.append({QString::fromUtf8(m_dests[i].name), m_dests[i].is_default != 0,
                         info ? QString::fromUtf8(info) : QString()});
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

// An empty title sends no job name: the spooler gives the job its own. A job whose caller
// stopped waiting (abandoned) is cancelled before its document is finished.
PrintResult submit(http_t *http, const QByteArray &queue, const QByteArray &title, const QByteArray &pdf,
                   const PrintOptions &printOptions, const std::atomic<bool> &abandoned)
{
    const Options options(printOptions);
    const char *name = title.isEmpty() ? nullptr : title.constData();
    if (abandoned)
        return PrintResult::refused(QStringLiteral("the spooler did not answer in time"));
    const int jobId = cupsCreateJob(http, queue.constData(), name, options.count(), options.options());
    if (jobId <= 0)
        return PrintResult::refused(QStringLiteral("the queue %1 refused the job: %2")
                                        .arg(QString::fromUtf8(queue), cupsError()));

    // A job that was created but not filled in is cancelled, so it does not sit on the
    // queue waiting for a document that never comes.
    const auto abandon = [&](const QString &why) {
        const QString text = QStringLiteral("the queue %1 did not take the document: %2")
                                 .arg(QString::fromUtf8(queue), why);
        cupsCancelJob2(http, queue.constData(), jobId, 1);
        return PrintResult::refused(text);
    };

    if (cupsStartDocument(http, queue.constData(), jobId, name, CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        return abandon(cupsError());

    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype offset = 0; offset < pdf.size(); offset += kChunk) {
        const qsizetype length = std::min(kChunk, pdf.size() - offset);
        if (abandoned || cupsWriteRequestData(http, pdf.constData() + offset, size_t(length)) != HTTP_STATUS_CONTINUE) {
            const QString why = abandoned ? QStringLiteral("the spooler did not answer in time") : cupsError();
            cupsFinishDocument(http, queue.constData());
            return abandon(why);
        }
    }

    if (cupsFinishDocument(http, queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return abandon(cupsError());
    // Answered after the caller gave up: the print was reported failed, so it must not come
    // out as well.
    if (abandoned) {
        cupsCancelJob2(http, queue.constData(), jobId, 1);
        return PrintResult::refused(QStringLiteral("the spooler did not answer in time"));
    }

    return {true, jobId, {}};
}

// A connection of its own to the spooler, for one worker thread: libcups keeps its default
// connection per thread, and this one's waits give up after the time-out instead of
// waiting for a silent spooler for ever.
class SpoolerConnection {
public:
    SpoolerConnection(const QString &server, std::chrono::milliseconds timeout)
    {
        QByteArray host;
        int port = ippPort();
        if (server.isEmpty()) {
            host = cupsServer();
        } else if (server.startsWith(QLatin1Char('/'))) {
            host = server.toUtf8();
        } else {
            const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
            host = (colon > 0 ? server.left(colon) : server).toUtf8();
            bool ok = false;
            const int given = colon > 0 ? server.mid(colon + 1).toInt(&ok) : 0;
            if (ok && given > 0)
                port = given;
        }
        const int ms = int(std::clamp<qint64>(timeout.count(), 1, std::numeric_limits<int>::max()));
        m_http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr);
        if (m_http)
            httpSetTimeout(m_http, double(ms) / 1000.0, &SpoolerConnection::giveUp, nullptr);
    }
    ~SpoolerConnection()
    {
        if (m_http)
            httpClose(m_http);
    }
    SpoolerConnection(const SpoolerConnection &) = delete;
    SpoolerConnection &operator=(const SpoolerConnection &) = delete;

    http_t *get() const { return m_http; }

private:
    // Called when a wait passes the time-out: 0 ends it as failed.
    static int giveUp(http_t *, void *) { return 0; }

    http_t *m_http = nullptr;
};

// Tells the waiting UI loop that the worker is done.
class WorkerDone : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

// Runs the spooler work on a thread of its own (libcups state is per thread, so each call
// starts from the machine's settings) and waits for it on the UI loop no longer than the
// time-out: none when it did not end in time. The thread then ends on its own, when
// libcups gives up, and is freed. `abandoned` is set for the work once the wait gave up.
template <typename Result, typename Work>
QCoro::Task<std::optional<Result>> onSpoolerThread(Work work, std::chrono::milliseconds timeout)
{
    struct Shared {
        std::mutex mutex;
        std::optional<Result> result;
        std::atomic<bool> abandoned{false};
    };
    auto shared = std::make_shared<Shared>();
    WorkerDone signal;
    QThread *thread = QThread::create([shared, work = std::move(work)]() mutable {
        Result result = work(shared->abandoned);
        const std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, &signal, &WorkerDone::done);
    thread->start();
    const bool ended = (co_await qCoro(&signal, &WorkerDone::done, timeout)).has_value();
    const std::lock_guard lock(shared->mutex);
    if (!ended || !shared->result) {
        shared->abandoned = true;
        co_return std::nullopt;
    }
    std::optional<Result> out = std::move(shared->result);
    co_return out;
}

// What a listing of the queues found.
struct Listing {
    bool reached = false;
    QList<PrinterQueue> queues;
    QString error;
};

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
    QString fileName() const { return m_file.fileName(); }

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

// The pages a print asks for, in order, and how many times over (the copies the printer
// does not make itself).
struct PagePlan {
    QList<int> pages;
    int copies = 1;

    int total() const { return int(pages.size()) * copies; }
};

PagePlan planPages(int pageCount, QPrinter &printer)
{
    PagePlan plan;
    const QPageRanges ranges = printer.pageRanges();
    const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
    for (int page = 1; page <= pageCount; ++page) {
        if (!ranged || ranges.contains(page))
            plan.pages.append(page - 1);
    }
    plan.copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    return plan;
}

// Paints the planned pages onto the printer. May run on a worker thread (QPainter paints
// on a QPrinter outside the UI thread), counting the pages done in done and stopping,
// with the job aborted, once cancel is set.
bool renderPages(QPdfDocument &document, QPrinter &printer, const PagePlan &plan,
                 std::atomic<int> *done = nullptr, const std::atomic<bool> *cancel = nullptr)
{
    if (plan.pages.isEmpty())
        return false;
    const int dpi = std::min(printer.resolution(), kMaxRenderDpi);

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());

    bool first = true;
    for (int copy = 0; copy < plan.copies; ++copy) {
        for (const int page : plan.pages) {
            if (cancel && cancel->load()) {
                printer.abort();
                painter.end();
                return false;
            }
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
            if (done)
                ++*done;
        }
    }
    return painter.end();
}

// A print through the system dialog being rendered on a worker thread. Lives on the UI
// thread: its finished() arrives there when the worker is done.
class BackgroundRender : public QObject {
    Q_OBJECT
public:
    std::atomic<int> done{0};
    std::atomic<bool> cancel{false};
    // Written by the worker before it finishes.
    bool printed = false;

Q_SIGNALS:
    void finished();
};

// Renders the PDF in the file onto the printer on a worker thread while the UI loop runs,
// with a progress dialog over parent that can stop the print. Pages of an office report
// take a fifth of a second each to render: fifty of them would freeze the station for
// seconds on the UI thread.
QCoro::Task<bool> renderInBackground(QString path, QPrinter &printer, PagePlan plan, QPointer<QWidget> parent)
{
    BackgroundRender render;
    QThread *worker = QThread::create([&render, &printer, path, plan] {
        // The reader's objects stay on the thread that uses them.
        QPdfDocument document;
        render.printed = document.load(path) == QPdfDocument::Error::None
                         && renderPages(document, printer, plan, &render.done, &render.cancel);
    });
    QObject::connect(worker, &QThread::finished, &render, &BackgroundRender::finished);

    const int total = plan.total();
    QPointer<QProgressDialog> progress =
        new QProgressDialog(QStringLiteral("Preparando a impressão…"), QStringLiteral("Cancelar"), 0, total,
                            parent.data());
    progress->setWindowTitle(QStringLiteral("Imprimindo"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(int(kProgressDelay.count()));
    QObject::connect(progress, &QProgressDialog::canceled, &render, [&render] { render.cancel = true; });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &render, [&render, progress, total] {
        if (!progress)
            return;
        const int done = std::min(render.done.load(), total);
        progress->setLabelText(QStringLiteral("Imprimindo página %1 de %2").arg(std::min(done + 1, total)).arg(total));
        progress->setValue(done);
    });
    ticker.start(kProgressTick);

    worker->start();
    co_await qCoro(&render, &BackgroundRender::finished);
    worker->wait();
    delete worker;
    ticker.stop();
    delete progress.data();
    co_return render.printed;
}

std::unique_ptr<PrintService> &instanceSlot()
{
    static std::unique_ptr<PrintService> instance;
    return instance;
}

} // namespace

std::optional<PdfInfo> readPdfInfo(const QByteArray &bytes)
{
    OpenPdf document;
    if (!document.open(bytes))
        return std::nullopt;
    return PdfInfo{document.document().pageCount(), document.document().pagePointSize(0)};
}

PrintOptions PrintOptions::forPage(QSizeF points)
{
    PrintOptions options;
    if (points.isEmpty())
        return options;
    if (points.width() > points.height())
        points.transpose();
    const QPageSize standard(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    if (standard.id() != QPageSize::Custom) {
        options.media = standard.key();
        return options;
    }
    // Whole millimetres: rolls and sheets come in them, and a page size in whole points
    // converts back with a fraction (an 80 mm page written as 227 pt is 80.08 mm).
    const auto millimetres = [](qreal value) { return QString::number(qRound(value * 25.4 / 72.0)); };
    options.media = QStringLiteral("Custom.%1x%2mm").arg(millimetres(points.width()), millimetres(points.height()));
    return options;
}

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

CupsPrintService::CupsPrintService()
    : CupsPrintService(Options{})
{
}

CupsPrintService::CupsPrintService(Options options)
    : m_options(std::move(options))
{
}

QString CupsPrintService::spooler() const
{
    if (!m_options.server.isEmpty())
        return m_options.server;
    // Read on the calling thread, where the station's (and a test's) choice of spooler
    // was made; the worker threads start from the machine's settings.
    const QString name = QString::fromUtf8(cupsServer());
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return name + QLatin1Char(':') + QString::number(ippPort());
}

QCoro::Task<QList<PrinterQueue>> CupsPrintService::printers()
{
    const QString server = spooler();
    const std::chrono::milliseconds timeout = m_options.timeout;
    const std::optional<Listing> listing = co_await onSpoolerThread<Listing>(
        [server, timeout](const std::atomic<bool> &) {
            const SpoolerConnection connection(server, timeout);
            const Destinations destinations(connection.get());
            return Listing{destinations.reached(), destinations.queues(), cupsError()};
        },
        timeout);
    if (!listing) {
        debugLog(kTag, QStringLiteral("the spooler did not answer within %1 ms").arg(timeout.count()));
        co_return QList<PrinterQueue>();
    }
    if (!listing->reached)
        debugLog(kTag, QStringLiteral("the spooler cannot be reached: %1").arg(listing->error));
    co_return listing->queues;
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

    const QString server = spooler();
    const std::chrono::milliseconds timeout = m_options.timeout;
    const QByteArray title = jobTitle(jobName);
    const std::optional<PrintResult> answered = co_await onSpoolerThread<PrintResult>(
        [server, timeout, printer, title, pdf, options](const std::atomic<bool> &abandoned) {
            const SpoolerConnection connection(server, timeout);
            std::optional<QByteArray> queue;
            {
                const Destinations destinations(connection.get());
                if (!destinations.reached())
                    return PrintResult::refused(QStringLiteral("the spooler cannot be reached to print on %1: %2")
                                                    .arg(printer, cupsError()));
                queue = destinations.find(printer.toUtf8());
            }
            if (!queue)
                return PrintResult::refused(QStringLiteral("the printer %1 is not installed").arg(printer));
            return submit(connection.get(), *queue, title, pdf, options, abandoned);
        },
        timeout);
    const PrintResult result = answered ? *answered
                                        : PrintResult::refused(QStringLiteral("the spooler did not answer within %1 ms "
                                                                              "to print on %2")
                                                                   .arg(timeout.count())
                                                                   .arg(printer));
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
    // The dialog and the printer ask the spooler on the UI thread: while it does not
    // answer, the dialog would freeze the station, so it does not open.
    const QString server = spooler();
    const std::chrono::milliseconds timeout = m_options.timeout;
    const std::optional<bool> answers = co_await onSpoolerThread<bool>(
        [server, timeout](const std::atomic<bool> &) {
            const SpoolerConnection connection(server, timeout);
            const Destinations destinations(connection.get());
            return true;
        },
        timeout);
    if (!answers) {
        debugLog(kTag, QStringLiteral("the spooler did not answer within %1 ms: no print dialog").arg(timeout.count()));
        co_return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    const QByteArray title = jobTitle(jobName);
    printer.setDocName(title.isEmpty() ? defaultJobName() : QString::fromUtf8(title));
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

    const PagePlan plan = planPages(document.document().pageCount(), printer);
    bool printed = false;
    if (!plan.pages.isEmpty())
        printed = co_await renderInBackground(document.fileName(), printer, plan, parent);
    if (!printed)
        debugLog(kTag, QStringLiteral("the pages could not be printed on %1").arg(printer.printerName()));
    co_return printed;
}

bool CupsPrintService::renderToPrinter(const QByteArray &pdf, QPrinter &printer)
{
    OpenPdf document;
    return document.open(pdf)
           && renderPages(document.document(), printer, planPages(document.document().pageCount(), printer));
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
