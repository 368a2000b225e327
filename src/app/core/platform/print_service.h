#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;

namespace vorda {

// One print queue installed on this machine.
struct PrinterQueue {
    // The spooler's queue name (CUPS: letters, digits and punctuation, no blanks).
    QString name;
    bool isDefault = false;
    // What the administrator called the printer (CUPS: printer-info, such as "Caixa 2");
    // empty when none was given.
    QString description;

    friend bool operator==(const PrinterQueue &, const PrinterQueue &) = default;
};

// Job options for a direct print. Nothing set keeps the queue's own defaults.
struct PrintOptions {
    // A media name the spooler understands, such as "A4" or "Custom.80x297mm".
    std::optional<QString> media;
    int copies = 1;
    // Further spooler options (name, value), passed as they are.
    std::vector<std::pair<QString, QString>> extra;

    // A receipt roll: custom media of the paper's width and the page's length.
    static PrintOptions receipt(double widthMm = 80, double lengthMm = 297);
    // Media of a page's own size (in points): the standard size's name where the page is
    // one ("A4", "Letter"), else custom media of its width and length in whole millimetres
    // ("Custom.80x200mm"). A landscape page asks for the same paper as its portrait form.
    static PrintOptions forPage(QSizeF points);

    friend bool operator==(const PrintOptions &, const PrintOptions &) = default;
};

// What the spooler answered to a direct print.
struct PrintResult {
    bool accepted = false;
    // The spooler's job id when accepted.
    int jobId = 0;
    // Why the job was refused: the spooler's own text where it gave one.
    QString error;

    static PrintResult refused(QString why) { return {false, 0, std::move(why)}; }
};

// What the station reads of PDF bytes before it prints or shows them.
struct PdfInfo {
    int pageCount = 0;
    // The first page's size in points.
    QSizeF firstPageSize;
};

// The PDF's page count and first page size; none when the bytes are no PDF the reader can
// open or it has no page.
std::optional<PdfInfo> readPdfInfo(const QByteArray &bytes);

// Printing for the station: the installed queues, PDF bytes printed directly on a named
// queue, and the system print dialog. Screens reach it through printService(); tests put
// a fake in its place.
//
// No operation throws: a refused or failed print is an answer, not a failure.
class PrintService {
public:
    virtual ~PrintService() = default;

    // The installed queues, sorted by name; empty when the spooler cannot be reached.
    virtual QCoro::Task<QList<PrinterQueue>> printers() = 0;

    // Prints the PDF on the named queue under the job name; an empty name sends none, and
    // the spooler names the job itself. An unknown queue, empty bytes or bytes that are no PDF are refused without reaching
    // the spooler.
    virtual QCoro::Task<PrintResult> printPdf(QByteArray pdf, QString printer, QString jobName,
                                              PrintOptions options = {}) = 0;

    // Opens the system print dialog over parent for the PDF and, when the user confirms,
    // prints its pages on the printer chosen there, showing its progress while the pages
    // are rendered. True when the pages were printed; false when the user cancelled (in
    // the dialog or during the print), the bytes are no readable PDF or printing failed.
    virtual QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName,
                                              QPointer<QWidget> parent = nullptr) = 0;
};

// The service over the machine's CUPS spooler.
//
// A spooler may accept the connection and never answer (a print server that hangs), so
// every libcups call runs on a worker thread of its own, on a connection whose waits give
// up after the time-out, and the UI loop awaits it no longer than that: a spooler that does
// not answer in time gives an empty queue list or a refused print. A job still on its way
// when the time-out passes is cancelled, so a print reported as failed does not come out
// later. The system dialog asks the spooler on the UI thread (Qt's own code), so it does not
// open while the spooler does not answer. Pages printed through the system dialog are
// rendered on a worker thread.
class CupsPrintService : public PrintService {
public:
    struct Options {
        // How long one spooler operation (listing the queues, submitting a job) may take.
        std::chrono::milliseconds timeout{5000};
        // "host:port" or a socket path; when empty, the spooler libcups names on the thread
        // that makes the call (the machine's settings, or cupsSetServer's choice).
        QString server{};
    };

    CupsPrintService();
    explicit CupsPrintService(Options options);

    QCoro::Task<QList<PrinterQueue>> printers() override;
    QCoro::Task<PrintResult> printPdf(QByteArray pdf, QString printer, QString jobName,
                                      PrintOptions options = {}) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName,
                                      QPointer<QWidget> parent = nullptr) override;

    // Renders the PDF's pages onto the printer, honouring its page range and, where the
    // printer cannot make copies itself, its copy count. Each page is scaled to fit the
    // printable area, centred across and kept at the top. False when the bytes are no
    // readable PDF or the printer cannot be painted on.
    static bool renderToPrinter(const QByteArray &pdf, QPrinter &printer);

    // The document name the system print dialog shows when a caller gives none.
    static QString defaultJobName();

private:
    // The spooler's address: the one given, else the one libcups names on this thread.
    QString spooler() const;

    Options m_options;
};

// The app-wide print service, a CupsPrintService made on first use unless one was put in
// its place.
PrintService &printService();

// Puts service in place of the app-wide one (null goes back to the CUPS service on next
// use) and gives back the one it replaced, if any.
std::unique_ptr<PrintService> replacePrintService(std::unique_ptr<PrintService> service);

} // namespace vorda
