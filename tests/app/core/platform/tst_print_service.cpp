#include "app/core/platform/print_service.h"

#include "support/silent_server.h"
#include "support/async_wait.h"
#include "support/cups_queues.h"
#include "support/fake_print_service.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cups/cups.h>

#include <pwd.h>

#include <optional>

using namespace vorda;

Q_DECLARE_METATYPE(vorda::PrintOptions)

namespace {

// Tests that need a real spooler queue skip without one; scripts/test starts CUPS with a
// PDF queue and names it here.
QString testQueue()
{
    return qEnvironmentVariable("VORDA_TEST_PRINTER");
}

#define REQUIRE_TEST_QUEUE()                                                                      \
    do {                                                                                          \
        if (testQueue().isEmpty())                                                                \
            QSKIP("VORDA_TEST_PRINTER is not set: no CUPS test queue (scripts/test starts one)"); \
    } while (false)

QByteArray makePdf(int pages, const QPageSize &size = QPageSize(QSizeF(80, 297), QPageSize::Millimeter,
                                                                  QString(), QPageSize::ExactMatch))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(size);
        writer.setTitle(QStringLiteral("teste"));
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(100, 400), QStringLiteral("Página %1").arg(page));
        }
    }
    return bytes;
}

int pageCountOf(const QString &path)
{
    QPdfDocument document;
    return document.load(path) == QPdfDocument::Error::None ? document.pageCount() : -1;
}

struct SpooledJob {
    QString title;
    QString queue;
};

std::optional<SpooledJob> spooledJob(int jobId)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::optional<SpooledJob> found;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id == jobId)
            found = SpooledJob{QString::fromUtf8(jobs[i].title), QString::fromUtf8(jobs[i].dest)};
    }
    cupsFreeJobs(count, jobs);
    return found;
}

// The newest job on the queue with that title.
std::optional<int> jobTitled(const QString &queue, const QString &title)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0,
                                   CUPS_WHICHJOBS_ALL);
    std::optional<int> found;
    for (int i = 0; i < count; ++i) {
        if (QString::fromUtf8(jobs[i].title) == title && (!found || jobs[i].id > *found))
            found = jobs[i].id;
    }
    cupsFreeJobs(count, jobs);
    return found;
}

QPrintDialog *openPrintDialog()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Where the cups-pdf backend writes the jobs of a user: its "Out" setting, with ${HOME}
// and ${USER} filled in (its own default is /var/spool/cups-pdf/${USER}).
QString cupsPdfOutputFolder()
{
    QString folder = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        while (!conf.atEnd()) {
            const QString line = QString::fromUtf8(conf.readLine()).trimmed();
            if (line.startsWith(QLatin1String("Out ")))
                folder = line.mid(4).trimmed();
        }
    }
    const QByteArray user = cupsUser();
    const struct passwd *account = ::getpwnam(user.constData());
    const QString home = account ? QString::fromLocal8Bit(account->pw_dir) : QDir::homePath();
    folder.replace(QStringLiteral("${HOME}"), home);
    folder.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(user));
    return folder;
}

// The file cups-pdf wrote for a job ("<title>-job_<id>.pdf"), once it is there.
QString cupsPdfOutput(int jobId)
{
    const QDir folder(cupsPdfOutputFolder());
    const QStringList files = folder.entryList({QStringLiteral("*-job_%1.pdf").arg(jobId)}, QDir::Files);
    return files.isEmpty() ? QString() : folder.filePath(files.first());
}

// What pdfinfo (poppler) reads from a PDF: its "Name: value" lines.
QMap<QString, QString> pdfInfo(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    QMap<QString, QString> info;
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return info;
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

// "226 x 841 pts (...)" as a size in points.
QSizeF pageSizeOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[1] != QLatin1String("x"))
        return {};
    return QSizeF(parts[0].toDouble(), parts[2].toDouble());
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheInstalledQueues()
    {
        REQUIRE_TEST_QUEUE();
        CupsPrintService service;
        const QList<PrinterQueue> queues = test::waitFor(service.printers());

        const auto queue = std::find_if(queues.cbegin(), queues.cend(), [](const PrinterQueue &q) {
            return q.name == testQueue();
        });
        QVERIFY2(queue != queues.cend(), qPrintable(testQueue()));
        QVERIFY(std::count_if(queues.cbegin(), queues.cend(),
                              [](const PrinterQueue &q) { return q.isDefault; })
                <= 1);
    }

    void printsOnTheQueue_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<PrintOptions>("options");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("media");

        const QString queue = testQueue();
        QTest::newRow("receipt") << queue << QStringLiteral("Recibo Venda 12") << PrintOptions::receipt()
                                 << QStringLiteral("Recibo Venda 12") << QStringLiteral("Custom.80x297mm");
        QTest::newRow("queue defaults, accented name")
            << queue << QStringLiteral("Relatório de vendas") << PrintOptions{}
            << QStringLiteral("Relatório de vendas") << QString();
        QTest::newRow("queue named in lower case")
            << queue.toLower() << QStringLiteral("Cupom") << PrintOptions::receipt(58, 200)
            << QStringLiteral("Cupom") << QStringLiteral("Custom.58x200mm");
        // No name of ours: the spooler's own.
        QTest::newRow("no job name") << queue << QString() << PrintOptions{} << QStringLiteral("Untitled")
                                     << QString();
        QTest::newRow("name of nothing but line breaks")
            << queue << QStringLiteral("\r\n\t") << PrintOptions{} << QStringLiteral("Untitled") << QString();
        QTest::newRow("line breaks in the name")
            << queue << QStringLiteral("Pedido\n17\tMesa 4\r\n") << PrintOptions{}
            << QStringLiteral("Pedido 17 Mesa 4") << QString();
        QTest::newRow("name longer than the spooler keeps")
            << queue << QString(300, u'ç') << PrintOptions{} << QString(127, u'ç') << QString();
    }

    void printsOnTheQueue()
    {
        REQUIRE_TEST_QUEUE();
        QFETCH(QString, printer);
        QFETCH(QString, jobName);
        QFETCH(PrintOptions, options);
        QFETCH(QString, title);
        QFETCH(QString, media);

        CupsPrintService service;
        const PrintResult result = test::waitFor(service.printPdf(makePdf(1), printer, jobName, options));

        QVERIFY2(result.accepted, qPrintable(result.error));
        QVERIFY(result.error.isEmpty());
        QVERIFY(result.jobId > 0);
        const std::optional<SpooledJob> job = spooledJob(result.jobId);
        QVERIFY(job);
        QCOMPARE(job->queue, testQueue());
        QCOMPARE(job->title, title);
        if (!media.isEmpty())
            QCOMPARE(test::jobAttribute(result.jobId, "media"), media);
    }

    void printedJobArrivesAsPdf_data()
    {
        QTest::addColumn<PrintOptions>("options");
        QTest::addColumn<QSizeF>("points");

        QTest::newRow("80 mm roll") << PrintOptions::receipt() << QSizeF(226.8, 841.9);
        QTest::newRow("58 mm roll") << PrintOptions::receipt(58, 200) << QSizeF(164.4, 566.9);
        QTest::newRow("the document's own 80 x 200 mm page")
            << PrintOptions::forPage(QPageSize(QSizeF(80, 200), QPageSize::Millimeter).size(QPageSize::Point))
            << QSizeF(226.8, 566.9);
        PrintOptions a5;
        a5.media = QStringLiteral("A5");
        QTest::newRow("A5 sheet") << a5 << QSizeF(419.5, 595.3);
    }

    // A real print through the cups-pdf queue: the spooler's output is a PDF of the page size
    // asked for, under the job name it was given.
    void printedJobArrivesAsPdf()
    {
        REQUIRE_TEST_QUEUE();
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        QFETCH(PrintOptions, options);
        QFETCH(QSizeF, points);

        const QString jobName = QStringLiteral("Vorda teste %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        CupsPrintService service;
        const PrintResult result = test::waitFor(service.printPdf(makePdf(2), testQueue(), jobName, options));
        QVERIFY2(result.accepted, qPrintable(result.error));

        QString output;
        QTRY_VERIFY_WITH_TIMEOUT(!(output = cupsPdfOutput(result.jobId)).isEmpty(), 60000);
        // cups-pdf names the file after the job's title.
        QVERIFY2(QFileInfo(output).fileName().startsWith(QString(jobName).replace(QLatin1Char(' '), QLatin1Char('_'))),
                 qPrintable(output));
        QMap<QString, QString> info;
        // The backend may still be writing the file.
        QTRY_VERIFY_WITH_TIMEOUT(!(info = pdfInfo(output)).isEmpty(), 30000);
        // cups-pdf writes the title as a PostScript string, parentheses included.
        QString title = info.value(QStringLiteral("Title"));
        if (title.startsWith(QLatin1Char('(')) && title.endsWith(QLatin1Char(')')))
            title = title.mid(1, title.size() - 2);
        QCOMPARE(title, jobName);
        QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
        const QSizeF size = pageSizeOf(info.value(QStringLiteral("Page size")));
        QVERIFY2(qAbs(size.width() - points.width()) < 2.5 && qAbs(size.height() - points.height()) < 2.5,
                 qPrintable(info.value(QStringLiteral("Page size"))));
        QFile::remove(output);
    }

    void mediaOfAPage_data()
    {
        QTest::addColumn<QSizeF>("millimetres");
        QTest::addColumn<QString>("media");   // "" = none: the queue's default
        QTest::newRow("80 x 200 mm receipt") << QSizeF(80, 200) << "Custom.80x200mm";
        QTest::newRow("to the nearest millimetre") << QSizeF(57.6, 120.3) << "Custom.58x120mm";
        QTest::newRow("80 mm written in whole points") << QSizeF(227, 567) * 25.4 / 72.0 << "Custom.80x200mm";
        QTest::newRow("A4") << QSizeF(210, 297) << "A4";
        QTest::newRow("A4 landscape") << QSizeF(297, 210) << "A4";
        QTest::newRow("A5") << QSizeF(148, 210) << "A5";
        QTest::newRow("Letter") << QSizeF(215.9, 279.4) << "Letter";
        QTest::newRow("wide custom page") << QSizeF(200, 80) << "Custom.80x200mm";
        QTest::newRow("no size") << QSizeF() << "";
    }

    void mediaOfAPage()
    {
        QFETCH(QSizeF, millimetres);
        QFETCH(QString, media);
        const QSizeF points = millimetres * 72.0 / 25.4;
        const PrintOptions options = PrintOptions::forPage(points);
        QCOMPARE(options.media.value_or(QString()), media);
        QCOMPARE(options.copies, 1);
    }

    void readsPdfInfo()
    {
        const QPageSize receipt(QSizeF(80, 200), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        const std::optional<PdfInfo> info = readPdfInfo(makePdf(3, receipt));
        QVERIFY(info);
        QCOMPARE(info->pageCount, 3);
        // QPdfWriter writes its page size in whole points.
        QVERIFY2(qAbs(info->firstPageSize.width() - 226.77) < 1 && qAbs(info->firstPageSize.height() - 566.93) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(info->firstPageSize.width()).arg(info->firstPageSize.height())));

        QVERIFY(!readPdfInfo(QByteArray()));
        QVERIFY(!readPdfInfo("<html><body>Manutencao</body></html>"));
        QVERIFY(!readPdfInfo(makePdf(1).left(300)));
    }

    void refusesWhatItCannotPrint_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("reason");

        const QString queue = testQueue().isEmpty() ? QStringLiteral("VORDA_ANY") : testQueue();
        QTest::newRow("unknown queue") << QStringLiteral("VORDA_NO_SUCH_QUEUE") << makePdf(1)
                                       << QStringLiteral("VORDA_NO_SUCH_QUEUE");
        QTest::newRow("no queue named") << QString() << makePdf(1) << QStringLiteral("no printer");
        QTest::newRow("empty document") << queue << QByteArray() << QStringLiteral("no document");
        QTest::newRow("not a PDF") << queue << QByteArray("Recibo\nTotal R$ 10,00\n")
                                   << QStringLiteral("not a PDF");
    }

    void refusesWhatItCannotPrint()
    {
        QFETCH(QString, printer);
        QFETCH(QByteArray, pdf);
        QFETCH(QString, reason);

        CupsPrintService service;
        const PrintResult result = test::waitFor(service.printPdf(pdf, printer, QStringLiteral("Recusado")));

        QVERIFY(!result.accepted);
        QCOMPARE(result.jobId, 0);
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
    }

    void unknownQueueIsNamedAsNotInstalled()
    {
        REQUIRE_TEST_QUEUE();
        CupsPrintService service;
        const PrintResult result =
            test::waitFor(service.printPdf(makePdf(1), QStringLiteral("COZINHA_INEXISTENTE"), {}));
        QVERIFY(!result.accepted);
        QCOMPARE(result.error, QStringLiteral("the printer COZINHA_INEXISTENTE is not installed"));
    }

    void spoolerRefusalCarriesItsText()
    {
        REQUIRE_TEST_QUEUE();
        PrintOptions options;
        options.extra = {{QStringLiteral("copies"), QStringLiteral("0")}};
        CupsPrintService service;
        const PrintResult result =
            test::waitFor(service.printPdf(makePdf(1), testQueue(), QStringLiteral("Sem cópias"), options));

        QVERIFY(!result.accepted);
        QCOMPARE(result.jobId, 0);
        QVERIFY2(result.error.startsWith(QStringLiteral("the queue %1 refused the job: ").arg(testQueue())),
                 qPrintable(result.error));
        // The spooler's own words, in the client's language (English, or "cópias" under
        // pt_BR.UTF-8, where libcups asks for Portuguese).
        QVERIFY2(result.error.contains(QStringLiteral("copies"), Qt::CaseInsensitive)
                     || result.error.contains(QStringLiteral("cópias"), Qt::CaseInsensitive),
                 qPrintable(result.error));
    }

    void rendersPagesOntoAPrinter_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("pages");

        QTest::newRow("all pages") << int(QPrinter::AllPages) << 0 << 0 << 1 << 3;
        QTest::newRow("pages 2 to 3") << int(QPrinter::PageRange) << 2 << 3 << 1 << 2;
        QTest::newRow("two copies made by us") << int(QPrinter::AllPages) << 0 << 0 << 2 << 6;
    }

    void rendersPagesOntoAPrinter()
    {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(int, pages);

        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("out.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setCopyCount(copies);
        printer.setPrintRange(QPrinter::PrintRange(range));
        if (range == QPrinter::PageRange)
            printer.setFromTo(from, to);

        QVERIFY(CupsPrintService::renderToPrinter(makePdf(3), printer));
        QCOMPARE(pageCountOf(output), pages);
    }

    void rendersNothingFromBytesThatAreNoPdf()
    {
        QTemporaryDir dir;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));

        QVERIFY(!CupsPrintService::renderToPrinter(QByteArray(), printer));
        QVERIFY(!CupsPrintService::renderToPrinter("%PDF-1.4 cortado", printer));
        QVERIFY(!QFile::exists(printer.outputFileName()));
    }

    void printDialogCancelledPrintsNothing()
    {
        CupsPrintService service;
        auto task = service.printWithDialog(makePdf(1), QStringLiteral("Cancelado"));
        QTRY_VERIFY(openPrintDialog());
        openPrintDialog()->reject();
        QCOMPARE(test::waitFor(std::move(task)), false);
        QVERIFY(!openPrintDialog());
    }

    void printDialogEndsWhenItsParentGoesAway()
    {
        CupsPrintService service;
        auto parent = std::make_unique<QWidget>();
        parent->show();
        auto task = service.printWithDialog(makePdf(1), QStringLiteral("Fechado"), parent.get());
        QTRY_VERIFY(openPrintDialog());
        parent.reset();
        QCOMPARE(test::waitFor(std::move(task)), false);
    }

    void printDialogWithoutAPdfDoesNotOpen()
    {
        CupsPrintService service;
        QCOMPARE(test::waitFor(service.printWithDialog(QByteArray("nada"), QStringLiteral("Vazio"))), false);
        QVERIFY(!openPrintDialog());
    }

    void printDialogPrintsOnTheChosenQueue()
    {
        REQUIRE_TEST_QUEUE();
        const QString title = QStringLiteral("Diálogo %1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        CupsPrintService service;
        auto task = service.printWithDialog(makePdf(2), title);
        QTRY_VERIFY(openPrintDialog());
        QPrintDialog *dialog = openPrintDialog();

        // Pick the test queue in the dialog's printer list, as a user would.
        QComboBox *chosen = nullptr;
        const auto boxes = dialog->findChildren<QComboBox *>();
        for (QComboBox *box : boxes) {
            if (const int index = box->findText(testQueue()); index >= 0) {
                box->setCurrentIndex(index);
                chosen = box;
                break;
            }
        }
        QVERIFY2(chosen, "the dialog does not list the test queue");
        dialog->accept();

        QCOMPARE(test::waitFor(std::move(task)), true);
        QVERIFY2(jobTitled(testQueue(), title), qPrintable(title));
    }

    // A long report printed through the system dialog: the UI loop keeps running while its
    // pages are rendered, and a progress dialog counts them.
    void printDialogKeepsTheStationResponsive()
    {
        if (const auto why = test::CupsTestQueues::unavailable())
            QSKIP(qPrintable(*why));
        test::CupsTestQueues spooler;
        const QString queue = spooler.add(QStringLiteral("RELATORIO"), QStringLiteral("Relatório"));
        QVERIFY2(!queue.isEmpty(), qPrintable(spooler.error()));

        constexpr int pages = 12;
        CupsPrintService service;
        auto task = service.printWithDialog(makePdf(pages, QPageSize(QPageSize::A4)), QStringLiteral("Relatório longo"));
        QTRY_VERIFY(openPrintDialog());
        QPrintDialog *dialog = openPrintDialog();
        bool chosen = false;
        for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
            if (const int index = box->findText(queue); index >= 0) {
                box->setCurrentIndex(index);
                chosen = true;
                break;
            }
        }
        QVERIFY2(chosen, "the dialog does not list the test queue");

        int ticks = 0;
        int progressMaximum = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *progress = qobject_cast<QProgressDialog *>(widget); progress && progress->isVisible())
                    progressMaximum = progress->maximum();
            }
        });
        ticker.start(10);
        dialog->accept();
        const int ticksWhenAccepted = ticks;

        QCOMPARE(test::waitFor(std::move(task), std::chrono::seconds(120)), true);
        QVERIFY2(ticks - ticksWhenAccepted > 10, qPrintable(QString::number(ticks - ticksWhenAccepted)));
        QCOMPARE(progressMaximum, pages);
        QCOMPARE(test::spooledJobs(queue).size(), 1);
    }

    // A print server that takes the connection and never answers: the UI loop keeps
    // running through every spooler call (a timer counts all along), and the call fails
    // once its time-out has passed: no queues, a refused print, no system dialog.
    void unansweredSpoolerKeepsTheStationResponsive_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("listing the queues") << QStringLiteral("printers");
        QTest::newRow("a direct print") << QStringLiteral("print");
        QTest::newRow("the system dialog") << QStringLiteral("dialog");
    }

    void unansweredSpoolerKeepsTheStationResponsive()
    {
        QFETCH(QString, call);
        test::SilentServer silent;
        QVERIFY(silent.listening());
        constexpr auto timeout = std::chrono::milliseconds(700);
        CupsPrintService service({.timeout = timeout, .server = silent.address()});

        test::UiLoopWatch watch;
        if (call == QLatin1String("printers")) {
            QCOMPARE(test::waitFor(service.printers()), QList<PrinterQueue>());
        } else if (call == QLatin1String("print")) {
            const PrintResult result = test::waitFor(service.printPdf(makePdf(1), QStringLiteral("CAIXA"), QString()));
            QVERIFY(!result.accepted);
            QVERIFY2(result.error.contains(QLatin1String("did not answer")), qPrintable(result.error));
        } else {
            QCOMPARE(test::waitFor(service.printWithDialog(makePdf(1), QString())), false);
            QVERIFY(!openPrintDialog());
        }
        const qint64 took = watch.stop();

        QVERIFY2(silent.wasAsked(), "the spooler was never asked");
        QVERIFY2(took >= timeout.count() - 50, qPrintable(QString::number(took)));
        QVERIFY2(took < timeout.count() + 2000, qPrintable(QString::number(took)));
        // The loop never stood still: the timer ticked all through the call.
        QVERIFY2(watch.longestGap() < 250,
                 qPrintable(QStringLiteral("the UI loop stalled for %1 ms").arg(watch.longestGap())));
        QVERIFY2(watch.ticks() >= int(took / 10) / 3, qPrintable(QString::number(watch.ticks())));
    }

    void appWideServiceCanBeReplaced()
    {
        PrintService *real = &printService();
        QVERIFY(dynamic_cast<CupsPrintService *>(real));
        {
            test::ScopedPrintService fake;
            fake->queues = {{.name = QStringLiteral("CAIXA 2"), .isDefault = true},
                            {.name = QStringLiteral("COZINHA"), .isDefault = false}};
            fake->refusals.insert(QStringLiteral("COZINHA"), QStringLiteral("sem papel"));
            QCOMPARE(&printService(), &fake.fake());

            QCOMPARE(test::waitFor(printService().printers()), fake->queues);
            const PrintResult printed =
                test::waitFor(printService().printPdf("%PDF-1.4", QStringLiteral("caixa 2"), QStringLiteral("Recibo"),
                                                      PrintOptions::receipt()));
            QVERIFY(printed.accepted);
            const PrintResult refused = test::waitFor(printService().printPdf("%PDF-1.4", QStringLiteral("COZINHA"), {}));
            QCOMPARE(refused.error, QStringLiteral("sem papel"));
            QVERIFY(!test::waitFor(printService().printPdf("%PDF-1.4", QStringLiteral("BAR"), {})).accepted);

            QCOMPARE(fake->jobs.first().printer, QStringLiteral("caixa 2"));
            QCOMPARE(fake->jobs.first().options, PrintOptions::receipt());
        }
        QCOMPARE(&printService(), real);
    }
};

QTEST_MAIN(TestPrintService)
#include "tst_print_service.moc"
