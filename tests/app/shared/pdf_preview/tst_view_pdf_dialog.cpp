/*
 * Drives the PDF viewing dialog and its preview, print and choose-a-printer actions, and checks
 * both what the operator sees and what reaches the print service. QtTest calls init() before each
 * test function or data row, so each run gets its own data directory, store, fake print service,
 * recording viewer and navigator window, which cleanup() takes down again. A test stores printer
 * settings, runs a PdfDialogActions method or opens viewPdfDialog, then reads the recorders and
 * the toasts on the navigator's overlay. Four tests put a CupsPrintService in place of the fake,
 * to see how the same paths behave with a real, refusing, stopped or silent spooler. Long-running
 * coroutines are started without waiting, and the test then spins the event loop until the
 * expected state shows.
 */
#include "design/theme/tavro_theme.h"
#include "support/silent_server.h"
#include "support/real_look.h"
#include "app/core/access/text_failure.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/shared/pdf_preview/file_viewer.h"
#include "app/shared/pdf_preview/printer_choice.h"
#include "app/shared/pdf_preview/report_dialog_content.h"
#include "app/shared/pdf_preview/view_pdf_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/theme/app_fonts.h"
#include "support/async_wait.h"
#include "support/cups_queues.h"
#include "support/fake_print_service.h"
#include "support/navigator_window.h"
#include "support/scoped_app_data.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <QVBoxLayout>

#include <cups/cups.h>

#include <memory>
#include <stdexcept>

using namespace vorda;
using namespace std::chrono_literals;
using records::Json;

namespace {

// A small real PDF: a receipt page with a few lines.
QByteArray makePdf(const QString &title = QStringLiteral("Recibo de venda 12"))
{
    // The writer puts a creation time into the document, so two calls need not give equal bytes.
    // Tests that compare bytes therefore keep one result and compare against it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The direct print tests expect paper of exactly this size, "Custom.80x120mm", so a change
    // here must be made there too.
    writer.setPageSize(QPageSize(QSizeF(80, 120), QPageSize::Millimeter));
    writer.setResolution(203);
    QPainter painter(&writer);
    QFont font(kAppFontFamily);
    font.setPointSizeF(9);
    painter.setFont(font);
    const int lineHeight = 60;
    // The baseline starts at 80 and moves down 60 for each of the five lines, ending at 380, which
    // then serves as the height of the frame drawn around them.
    int y = 80;
    const QStringList lines{title, QStringLiteral("Mesa 4 - Garçom Ana"), QStringLiteral("2 x Coxinha   R$ 14,00"),
                            QStringLiteral("1 x Suco        R$ 9,50"), QStringLiteral("Total         R$ 23,50")};
    for (const QString &line : lines) {
        painter.drawText(40, y, line);
        y += lineHeight;
    }
    painter.drawRect(30, 20, 560, y);
    // Ending the painter makes the writer finish the document in the buffer. Bytes returned before
    // this would lack the end of the PDF.
    painter.end();
    return bytes;
}

// Builds the report configuration through the same JSON parser the application uses. Without a
// printer the key is left out altogether, rather than stored as an empty text.
ConfiguracaoRelatorioItem report(const char *code, std::optional<const char *> printer = std::nullopt)
{
    Json json{{"codigoRelatorio", code}};
    if (printer)
        json["impressoraPadrao"] = *printer;
    return ConfiguracaoRelatorioItem::fromJson(json);
}

// Queues as the print service lists them: "NAME" or "NAME|description".
QList<PrinterQueue> queuesOf(const QStringList &names)
{
    QList<PrinterQueue> queues;
    for (const QString &name : names) {
        const QStringList parts = name.split(QLatin1Char('|'));
        // Splitting gives at least one part, so parts[0] exists even for an empty name, while
        // value(1) gives an empty description when there is no "|".
        queues.append({parts[0], false, parts.value(1)});
    }
    return queues;
}

// The real CUPS service, with the system print dialog recorded instead of shown.
class CupsWithRecordedDialog : public CupsPrintService {
public:
    // The bytes of each dialog request in order, so a test can check both that the dialog was
    // asked for and that it got the right document.
    QList<QByteArray> dialogs;
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString, QPointer<QWidget>) override
    {
        dialogs << pdf;
        co_return false;
    }
};

// A macro rather than a function because QSKIP leaves the function it stands in: it has to be the
// test itself that returns. Use it before any queue is created.
#define REQUIRE_CUPS()                                                   \
    do {                                                                 \
        if (const auto why = test::CupsTestQueues::unavailable())        \
            QSKIP(qPrintable(*why));                                     \
    } while (false)

// Records the files it is asked to open.
class RecordingViewer : public FileViewer {
public:
    // The paths in the order they were opened. The files themselves stay on disk, so a test that
    // previews has to remove them.
    QStringList opened;
    QCoro::Task<bool> open(QString path) override
    {
        opened << path;
        co_return true;
    }
};

// One toast as the operator sees it. The kind is worked out from the toast's colour in notices(),
// as "failure", "warning" or "other".
struct Notice {
    QString kind;
    QString title;
    QString message;
};

} // namespace

// Lets the enum travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PrinterChoice::Path)

class TestViewPdfDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest finds the tests through these slots. A slot ending in "_data" is not a test but fills
    // the rows for the slot of the same name, so the two must be renamed together.
    void initTestCase();
    void init();
    void cleanup();

    void printerChoice_data();
    void printerChoice();
    void previewWritesTempFile();
    void previewFileName_data();
    void previewFileName();
    void withOnlyGeneratorNothingBeforeFirstPrint();
    void failedGenerationShowsErrorAndNotice_data();
    void failedGenerationShowsErrorAndNotice();
    void failedPrintShowsNoticeAndDialog_data();
    void failedPrintShowsNoticeAndDialog();
    void printsOnTheSpoolersQueue_data();
    void printsOnTheSpoolersQueue();
    void spoolerRefusalShowsNoticeAndDialog_data();
    void spoolerRefusalShowsNoticeAndDialog();
    void stoppedSpoolerShowsNoticeAndDialog();
    void unansweredSpoolerNeverFreezesThePrint();
    void bytesThatAreNoPdf_data();
    void bytesThatAreNoPdf();
    void noPdfShowsNoticeAndNoDialog();
    void dialogTitleAndButtons();
    void hotKeys();
    void printOnStart();
    void fiscalInfoPanel();
    void grabDialog();

private:
    Route *topRoute() const { return m_nav->topRoute(); }
    ReportDialogContent *content() const;
    QList<Notice> notices() const;
    QString dialogTitle() const;
    void storeSettings(const Json &defaultPrinter, const Json &memoryPrinter);
    void waitForJobs(int count);

    // Empty between tests: init() fills these members and cleanup() resets them in an order of its
    // own, not in the order of declaration.
    std::unique_ptr<test::ScopedAppData> m_appData;
    // Null once a test has reset it to install a CUPS service. From there on neither fake() nor
    // waitForJobs() may be used in that test.
    std::unique_ptr<test::ScopedPrintService> m_print;
    std::unique_ptr<QWidget> m_window;
    NavigatorState *m_nav = nullptr;
    // Looks into the recorder that replaceFileViewer() has taken over. It is valid only until
    // cleanup() puts the earlier viewer back.
    RecordingViewer *m_viewer = nullptr;
    // The viewer that was installed before the test, held here so that cleanup() can hand it back.
    std::unique_ptr<FileViewer> m_previousViewer;
};

void TestViewPdfDialog::initTestCase()
{
    QVERIFY(test::installRealLook());
}

// The data directory has to exist before the store opens in it, and the print service and viewer
// are replaced before any window is there that could use them.
void TestViewPdfDialog::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    Store::initialize(m_appData->appDataPath());
    m_print = std::make_unique<test::ScopedPrintService>();
    auto viewer = std::make_unique<RecordingViewer>();
    // The plain pointer must be taken before the move, which leaves the local unique_ptr empty.
    m_viewer = viewer.get();
    m_previousViewer = replaceFileViewer(std::move(viewer));

    auto opened = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}});
    m_window = std::move(opened.window);
    m_nav = opened.navigator;
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The home page is the one route that stays under a dialog. Tests take routes().size() equal
    // to 1 as the sign that no dialog is left open.
    [[maybe_unused]] auto home = m_nav->pushNamed(QStringLiteral("/home/"));
    // The notifier is global, so keys set by hotKeys() or grabDialog() would otherwise carry over
    // into the next test.
    globalNotifier().clearKeyboardKeys();
}

// The navigator is detached from the global key while it is still alive, before the window goes.
// The store is closed before its data directory is removed. Resetting m_print does nothing in the
// tests that have already reset it.
void TestViewPdfDialog::cleanup()
{
    kGlobalKeyNavigator().detach(m_nav);
    m_window.reset();
    replaceFileViewer(std::move(m_previousViewer));
    m_print.reset();
    Store::closeAll();
    m_appData.reset();
}

// Finds the dialog body below the content of the top route. It gives null when there is no route,
// when the route has no content, or when something else, such as the home page, is on top, so it
// also tells whether the dialog is open.
ReportDialogContent *TestViewPdfDialog::content() const
{
    Route *route = topRoute();
    return route && route->content() ? route->content()->findChild<ReportDialogContent *>() : nullptr;
}

// Reads the toasts present at the moment of the call, so a later call may give another list.
// Callers that expect a change have to ask again, as QTRY_COMPARE does by evaluating the
// expression anew.
QList<Notice> TestViewPdfDialog::notices() const
{
    QList<Notice> found;
    for (TavroToast *toast : m_nav->overlayLayer()->findChildren<TavroToast *>()) {
        // The colours are written as alpha, red, green, blue: 0xFFDC2626 is an opaque red. The
        // match is exact, so a change of either theme colour turns the kind into "other" and fails
        // the checks on it.
        const QRgb colour = toast->color().rgba();
        const QString kind = colour == 0xFFDC2626 ? QStringLiteral("failure")
            : colour == 0xFFD97706               ? QStringLiteral("warning")
                                                 : QStringLiteral("other");
        found.append({kind, toast->title(), toast->message()});
    }
    return found;
}

// Here the route's content must itself be the dialog shell, whereas content() searches below it.
// Any other top route gives an empty title.
QString TestViewPdfDialog::dialogTitle() const
{
    Route *route = topRoute();
    auto *shell = route ? qobject_cast<AppDialogShell *>(route->content()) : nullptr;
    return shell ? shell->header()->titleText()->text() : QString();
}

// A null value is not written at all, so the key stays unset in the new store. This is how a test
// tells "never configured" apart from a stored value.
void TestViewPdfDialog::storeSettings(const Json &defaultPrinter, const Json &memoryPrinter)
{
    if (!defaultPrinter.is_null())
        test::waitFor(Memory1::write(Keys::defaultPrinter, defaultPrinter));
    if (!memoryPrinter.is_null())
        test::waitFor(Memory1::write(Keys::memoryPrinter, memoryPrinter));
}

// Spins the event loop until the fake has recorded exactly this many jobs. It is needed after a
// key press or a delayed start, where the print goes on after the call that set it off has
// returned.
void TestViewPdfDialog::waitForJobs(int count)
{
    QTRY_COMPARE(m_print->fake().jobs.size(), count);
}

void TestViewPdfDialog::printerChoice_data()
{
    // The columns hold plain texts, so the empty text stands for a missing value. printerChoice()
    // turns it into a null Json or an absent option before use.
    QTest::addColumn<QString>("defaultPrinter");   // "" = unset
    QTest::addColumn<QString>("memoryPrinter");    // JSON text, "" = unset
    QTest::addColumn<QString>("code");             // "" = no report configuration
    QTest::addColumn<QString>("reportPrinter");    // "" = none
    QTest::addColumn<QStringList>("queues");
    QTest::addColumn<PrinterChoice::Path>("path");
    QTest::addColumn<QString>("queue");            // "" = no direct print

    // The order matters: the first queue is the fallback, so the rows that match nothing expect
    // "Balcao", and where several names contain the text the earliest one wins.
    const QStringList queues{QStringLiteral("Balcao"), QStringLiteral("Caixa 2 Termica"),
                             QStringLiteral("Cozinha-Epson"), QStringLiteral("EPSON TM20")};
    using P = PrinterChoice::Path;
    // Remembered for the report.
    QTest::newRow("Ledrano, remembered printer wins over report default")
        << kPadraoLedrano << R"({"PEDIDO": "cozinha"})" << "PEDIDO" << "Caixa 2" << queues
        << P::chosenPrinter << "Cozinha-Epson";
    QTest::newRow("Epson default, Cozinha remembered")
        << "Epson" << R"({"CUPOM": "Balcao", "PEDIDO": "Cozinha"})" << "PEDIDO" << "" << queues
        << P::chosenPrinter << "Cozinha-Epson";
    // The report's own default, matched upper-cased by containment.
    QTest::newRow("Ledrano, report default Caixa 2")
        << kPadraoLedrano << "" << "PEDIDO" << "Caixa 2" << queues << P::reportDefault << "Caixa 2 Termica";
    // "SALA" is part of no queue name. The path still says reportDefault, as it tells which
    // setting was consulted and not whether a match was found.
    QTest::newRow("Ledrano, report default matches nothing: first queue")
        << kPadraoLedrano << "" << "PEDIDO" << "Sala" << queues << P::reportDefault << "Balcao";
    QTest::newRow("Ledrano, no report default: first queue")
        << kPadraoLedrano << "" << "PEDIDO" << "" << queues << P::reportDefault << "Balcao";
    // The station's default.
    QTest::newRow("Epson default, other report remembered: default by containment")
        << "Epson" << R"({"CUPOM": "Balcao"})" << "PEDIDO" << "" << queues << P::chosenPrinter
        << "Cozinha-Epson";
    // With no report code there is nothing to look up in the remembered map, so "Balcao" is
    // ignored. "EPSON TM" is contained in "EPSON TM20" but not in "Cozinha-Epson", which comes
    // earlier.
    QTest::newRow("Epson default without configuration")
        << "epson tm" << R"({"PEDIDO": "Balcao"})" << "" << "" << queues << P::chosenPrinter << "EPSON TM20";
    // Both the second and the third name contain "HP". The list order decides, not the name that
    // begins with it.
    QTest::newRow("HP matches the first listed containing it")
        << "HP" << "" << "" << "" << QStringList{"Balcao", "LASERJET HP 2", "HP LaserJet"}
        << P::chosenPrinter << "LASERJET HP 2";
    // A default that matches nothing does not stop the print: "ZEBRA" is in no name, so the job
    // goes to the first queue.
    QTest::newRow("default matching nothing: first queue")
        << "Zebra" << "" << "" << "" << queues << P::chosenPrinter << "Balcao";
    // The stored value is valid JSON but an array, so no report code can be looked up in it. The
    // choice goes on to the station default, and "EPSON" is first found in "Cozinha-Epson".
    QTest::newRow("memory printer not a map counts as unset")
        << "Epson" << R"(["Balcao"])" << "PEDIDO" << "" << queues << P::chosenPrinter << "Cozinha-Epson";
    // CUPS queue names hold no blanks: a stored "Caixa 2" is the printer's description.
    const QStringList described{QStringLiteral("BALCAO|Balcão"), QStringLiteral("CAIXA_2|Caixa 2"),
                                QStringLiteral("COZINHA|Cozinha nova")};
    // "CAIXA 2" with a blank is not contained in the name "CAIXA_2" with an underscore, so only
    // the description can match.
    QTest::newRow("default found by description")
        << "Caixa 2" << "" << "PEDIDO" << "" << described << P::chosenPrinter << "CAIXA_2";
    QTest::newRow("remembered found by description, ignoring case")
        << "Epson" << R"({"PEDIDO": "caixa 2"})" << "PEDIDO" << "" << described << P::chosenPrinter << "CAIXA_2";
    QTest::newRow("Ledrano, report default found by description")
        << kPadraoLedrano << "" << "PEDIDO" << "CAIXA 2" << described << P::reportDefault << "CAIXA_2";
    // "COZINHA" is contained in the first queue's description and in the second queue's name. The
    // second is expected, so the names of all queues have to be tried before any description.
    QTest::newRow("a queue's name wins over an earlier description")
        << "cozinha" << "" << "" << "" << QStringList{"BALCAO|Cozinha antiga", "COZINHA|Bar"}
        << P::chosenPrinter << "COZINHA";
    // "CAIXA 3" is neither in a name nor in a description, so the first queue is taken, just as
    // for queues without descriptions.
    QTest::newRow("description matching nothing: first queue")
        << "Caixa 3" << "" << "" << "" << described << P::chosenPrinter << "BALCAO";
    // Nothing set.
    QTest::newRow("unset default, nothing remembered: first queue")
        << "" << "" << "PEDIDO" << "Caixa 2" << queues << P::chosenPrinter << "Balcao";
    // No printers: the notice, then the system dialog.
    QTest::newRow("no printers")
        << "Epson" << "" << "PEDIDO" << "" << QStringList{} << P::noPrinters << "";
}

// Each case goes through the dialog's print: the settings as stored, the queues the print
// service lists, and what the operator then sees.
void TestViewPdfDialog::printerChoice()
{
    // Each row is checked twice: first the bare decision of choosePrinter(), then a whole print
    // with the same settings and queues. A difference between the two would mean that print()
    // reads the settings or the queue list in another way.
    QFETCH(QString, defaultPrinter);
    QFETCH(QString, memoryPrinter);
    QFETCH(QString, code);
    QFETCH(QString, reportPrinter);
    QFETCH(QStringList, queues);
    QFETCH(PrinterChoice::Path, path);
    QFETCH(QString, queue);

    const Json stationDefault = defaultPrinter.isEmpty() ? Json() : Json(defaultPrinter.toStdString());
    // The default printer becomes a JSON string, while the memory text is parsed, so that a row
    // can hold a map or, as in one case, an array.
    const Json memory = memoryPrinter.isEmpty() ? Json() : Json::parse(memoryPrinter.toStdString());
    std::optional<ConfiguracaoRelatorioItem> config;
    if (!code.isEmpty()) {
        // report() takes plain character pointers, so the encoded texts are kept in named arrays
        // that live through the call. A temporary would leave the pointer dangling.
        const QByteArray codeText = code.toUtf8();
        const QByteArray printerText = reportPrinter.toUtf8();
        config = report(codeText.constData(),
                        reportPrinter.isEmpty() ? std::nullopt : std::optional(printerText.constData()));
    }
    const PrinterChoice choice = choosePrinter(stationDefault, memory, config, queuesOf(queues));
    QCOMPARE(choice.path, path);
    QCOMPARE(choice.queue, queue);

    m_print->fake().queues = queuesOf(queues);
    storeSettings(stationDefault, memory);
    const QByteArray pdf = makePdf();
    PdfDialogActions actions(pdf, QStringLiteral("Pedido"), {.config = config});
    test::waitFor(actions.print());

    const auto &fake = m_print->fake();
    // Only the row without printers has an empty expected queue. There the operator gets one
    // warning and the system dialog with the same bytes, and the checks for a direct print below
    // do not apply.
    if (queue.isEmpty()) {
        QVERIFY(fake.jobs.isEmpty());
        QCOMPARE(notices().size(), 1);
        QCOMPARE(notices()[0].kind, QStringLiteral("warning"));
        QCOMPARE(notices()[0].title, QStringLiteral("Nenhuma impressora encontrada"));
        QCOMPARE(fake.dialogs.size(), 1);
        QCOMPARE(fake.dialogs[0].pdf, pdf);
        return;
    }
    QCOMPARE(fake.jobs.size(), 1);
    QCOMPARE(fake.jobs[0].printer, queue);
    QCOMPARE(fake.jobs[0].pdf, pdf);
    // A direct print carries no job name of its own, on paper of the document's size.
    QVERIFY(fake.jobs[0].jobName.isEmpty());
    QCOMPARE(fake.jobs[0].options.media, QStringLiteral("Custom.80x120mm"));
    QVERIFY(fake.dialogs.isEmpty());
    // This holds for the rows that fall back to the first queue too: printing there counts as a
    // normal print and raises no warning.
    QVERIFY(notices().isEmpty());
}

// Previewing the same document twice must give two files, so that a second preview never
// overwrites one that a viewer may still have open.
void TestViewPdfDialog::previewWritesTempFile()
{
    const QByteArray pdf = makePdf();
    PdfDialogActions actions(pdf, QStringLiteral("Recibo_Venda_12"), {});
    test::waitFor(actions.preview());
    test::waitFor(actions.preview());
    QCOMPARE(m_viewer->opened.size(), 2);
    // The last part is a random UUID, version 4: the third group begins with 4 and the fourth with
    // 8, 9, a or b.
    const QRegularExpression pattern(QStringLiteral(
        "^Recibo_Venda_12-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.pdf$"));
    for (const QString &path : m_viewer->opened) {
        const QFileInfo info(path);
        QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY2(pattern.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        // The document may hold a customer's data: its owner alone reads it.
        QCOMPARE(info.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // The file must be complete when the viewer is asked to open it, so its content is
        // compared with the whole document.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdf);
        file.close();
        QFile::remove(path);
    }
    QVERIFY(m_viewer->opened[0] != m_viewer->opened[1]);
}

void TestViewPdfDialog::previewFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");   // the file name before "-<uuid>.pdf"
    QTest::newRow("plain") << "NFe" << "NFe";
    // Only a dot in first place is replaced. Here the first dot, both slashes and the backslash
    // each become "_", and the second dot stays, which gives "_._NFe_123_x".
    QTest::newRow("separators") << "../NFe/123\\x" << "_._NFe_123_x";
    QTest::newRow("leading dot") << ".bashrc" << "_bashrc";
    QTest::newRow("bare dots") << ".." << "_.";
    // The line feed, the tab and the delete character are each replaced by one "_". Neighbours are
    // not merged, hence the two at the end.
    QTest::newRow("control characters") << QStringLiteral("Pedido\n12\t\x7f") << "Pedido_12__";
    QTest::newRow("accents kept") << "Relatório de caixa" << "Relatório de caixa";
    QTest::newRow("empty") << "" << "documento";
    // U+0085 and U+009B lie above ASCII and are control characters all the same. The "31m" after
    // the second one is ordinary text and stays.
    QTest::newRow("C1 controls") << QStringLiteral("Nota\u0085\u009b31m") << "Nota__31m";
    // A right-to-left override changes how a name is displayed: the text "fdp.exe" after it would
    // read as "exe.pdf". The override, both isolate marks and the final direction mark each become
    // "_".
    QTest::newRow("bidi override and isolates")
        << QStringLiteral("Recibo\u202Efdp.exe\u2066x\u2069\u200F") << "Recibo_fdp.exe_x__";
    QTest::newRow("invisible format characters") << QStringLiteral("Ca\u00ADixa\u200B\uFEFF2") << "Ca_ixa__2";
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c") << "a_b_c";
    // A file name holds 255 bytes, 41 of which are "-<uuid>.pdf".
    QTest::newRow("long name cut to fit") << QString(300, u'a') << QString(214, u'a');
    // "ç" takes two bytes in UTF-8, so 150 of them need 300. The 214 bytes left for the name hold
    // 107.
    QTest::newRow("long name cut on a character boundary")
        << QString(150, u'ç') << QString(107, u'ç');
    // 211 letters and a four-byte emoji make 215 bytes, one too many. The emoji is dropped whole,
    // and the "b" behind it goes as well, although it would fit: the name is cut there, not filled
    // up.
    QTest::newRow("long name not cut inside an emoji")
        << QString(211, u'a') + QStringLiteral("\U0001F600b") << QString(211, u'a');
}

void TestViewPdfDialog::previewFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    PdfDialogActions actions(makePdf(), name, {});
    test::waitFor(actions.preview());
    QCOMPARE(m_viewer->opened.size(), 1);
    const QFileInfo info(m_viewer->opened[0]);
    QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // Takes off the last 41 characters, the length of "-<uuid>.pdf". The tail is ASCII, so
    // counting characters is right even when the name in front holds accents or an emoji.
    QCOMPARE(info.fileName().left(info.fileName().size() - QStringLiteral("-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.pdf").size()),
             prefix);
    QCOMPARE(info.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile::remove(info.absoluteFilePath());
}

// With a generator and no PDF yet, only print() makes the document. Preview and the printer dialog
// do nothing until then, and afterwards they work with the bytes that were printed.
void TestViewPdfDialog::withOnlyGeneratorNothingBeforeFirstPrint()
{
    m_print->fake().queues = queuesOf({QStringLiteral("Balcao")});
    const QByteArray pdf = makePdf();
    int generated = 0;
    PdfDialogActions actions(std::nullopt, QStringLiteral("NFCE"),
                             {.onGenerate = [&]() -> QCoro::Task<std::optional<QByteArray>> {
                                  ++generated;
                                  co_return pdf;
                              }});
    test::waitFor(actions.preview());
    test::waitFor(actions.printCustom());
    QVERIFY(m_viewer->opened.isEmpty());
    QVERIFY(m_print->fake().dialogs.isEmpty());
    // The two calls above must not even have started the generator, which could be a costly
    // request.
    QCOMPARE(generated, 0);

    test::waitFor(actions.print());
    QCOMPARE(generated, 1);
    QCOMPARE(m_print->fake().jobs.size(), 1);
    QCOMPARE(m_print->fake().jobs[0].pdf, pdf);

    test::waitFor(actions.printCustom());
    QCOMPARE(m_print->fake().dialogs.size(), 1);
    QCOMPARE(m_print->fake().dialogs[0].pdf, pdf);
    test::waitFor(actions.preview());
    QCOMPARE(m_viewer->opened.size(), 1);
    QFile::remove(m_viewer->opened[0]);
}

void TestViewPdfDialog::failedGenerationShowsErrorAndNotice_data()
{
    QTest::addColumn<QString>("failure");   // "text:<t>" a text failure, else an exception's text
    QTest::addColumn<QString>("dialogText"); // "" no "Erro ao gerar PDF" dialog
    QTest::newRow("exception") << "DANFE indisponível" << "DANFE indisponível";
    // The "ignore-" mark steers the handling and is not for the operator, so the dialog shows only
    // the text after it.
    QTest::newRow("ignore- text") << "text:ignore-Geração cancelada" << "Geração cancelada";
    QTest::newRow("snack- text, shown by the wrapper") << "text:snack-Nota sem XML" << "";
    QTest::newRow("no PDF at all") << "" << "";
}

void TestViewPdfDialog::failedGenerationShowsErrorAndNotice()
{
    QFETCH(QString, failure);
    QFETCH(QString, dialogText);
    m_print->fake().queues = queuesOf({QStringLiteral("Balcao")});
    ViewPdfOptions options;
    // The co_return makes the whole body a coroutine. An exception thrown in it is therefore kept
    // in the task and comes out where the task is awaited, not at the call.
    options.onGenerate = [failure]() -> QCoro::Task<std::optional<QByteArray>> {
        if (failure.startsWith(QLatin1String("text:")))
            throw TextFailure(failure.mid(5));
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return std::nullopt;
    };
    auto actions = std::make_shared<PdfDialogActions>(std::nullopt, QStringLiteral("NFe"), options);
    auto doneFlag = std::make_shared<bool>(false);
    const bool &done = *doneFlag;
    // The captures of a coroutine lambda live in the closure and not in the coroutine's frame. The
    // closure is kept in a named variable because print() is still suspended while the error
    // dialog is open.
    auto run = [actions, doneFlag]() -> QCoro::Task<void> {
        co_await actions->print();
        *doneFlag = true;
    };
    // Started without waiting: print() does not finish until the error dialog is closed, so
    // waiting here would keep the test from ever closing it.
    auto running = run();
    if (!dialogText.isEmpty()) {
        QTRY_VERIFY(topRoute() && topRoute()->content()
                    && topRoute()->content()->findChild<QLabel *>(QStringLiteral("generationError")));
        auto *text = topRoute()->content()->findChild<QLabel *>(QStringLiteral("generationError"));
        // The failure text comes first, followed by an empty line. What comes after that is not
        // fixed by this test.
        QVERIFY2(text->text().startsWith(dialogText + QStringLiteral("\n\n")), qPrintable(text->text()));
        QCOMPARE(dialogTitle(), QStringLiteral("Erro ao gerar PDF"));
        // While the dialog is open the print is still pending and the toast has not come yet. The
        // order is dialog, then its closing, then the notice.
        QVERIFY(!done);
        QVERIFY(notices().isEmpty());
        // The key goes to the focused widget as it would for an operator, or to the window itself
        // when nothing has the focus.
        QTest::keyClick(m_window->focusWidget() ? m_window->focusWidget() : m_window.get(), Qt::Key_Escape);
    }
    // Applies to all rows. Those without a dialog arrive here directly and must end with the same
    // notice and no job.
    QTRY_VERIFY(done);
    QCOMPARE(m_nav->routes().size(), size_t(1));
    // The wrapper's own notice, if any, gives way to this one.
    QTRY_COMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("failure"));
    QCOMPARE(notices()[0].title, QStringLiteral("PDF inválido"));
    QCOMPARE(notices()[0].message, QStringLiteral("O PDF não foi gerado corretamente, tente novamente mais tarde."));
    QVERIFY(m_print->fake().jobs.isEmpty());
}

void TestViewPdfDialog::failedPrintShowsNoticeAndDialog_data()
{
    QTest::addColumn<QString>("defaultPrinter");
    QTest::addColumn<bool>("refused");   // the spooler answers with a refusal, else the call fails
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Four rows: each of the two printer choices once with a failing call and once with a refusal.
    // The texts depend on how the printer was chosen, not on how the print failed.
    for (const bool refused : {false, true}) {
        const char *how = refused ? "refused by the spooler" : "call failed";
        QTest::addRow("chosen printer, %s", how) << "cozinha" << refused << "Impressora não localizada"
                                                 << "impressora COZINHA nao localizada";
        QTest::addRow("report default printer, %s", how) << kPadraoLedrano << refused
                                                         << "Impressora não encontrada" << "";
    }
}

// A job the spooler did not take is not printed: the operator is told and gets the system
// dialog instead of a silent loss.
void TestViewPdfDialog::failedPrintShowsNoticeAndDialog()
{
    QFETCH(QString, defaultPrinter);
    QFETCH(bool, refused);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // The only queue is found both through the station default "cozinha" and through the report's
    // "Cozinha", so both rows send their job to the same place.
    m_print->fake().queues = queuesOf({QStringLiteral("Cozinha")});
    if (refused)
        m_print->fake().refusals.insert(QStringLiteral("Cozinha"), QStringLiteral("printer stopped"));
    else
        m_print->fake().failures.insert(QStringLiteral("Cozinha"), QStringLiteral("spooler gone"));
    storeSettings(Json(defaultPrinter.toStdString()), Json());
    const QByteArray pdf = makePdf();
    PdfDialogActions actions(pdf, QStringLiteral("Pedido"), {.config = report("PEDIDO", "Cozinha")});
    test::waitFor(actions.print());
    // The fake records the attempt even when it refuses or fails it. One job means that the print
    // was tried once and not repeated.
    QCOMPARE(m_print->fake().jobs.size(), 1);
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("warning"));
    QCOMPARE(notices()[0].title, title);
    QCOMPARE(notices()[0].message, message);
    QCOMPARE(m_print->fake().dialogs.size(), 1);
    QCOMPARE(m_print->fake().dialogs[0].pdf, pdf);
}

void TestViewPdfDialog::printsOnTheSpoolersQueue_data()
{
    QTest::addColumn<QString>("defaultPrinter");
    QTest::addColumn<bool>("remembered");   // "caixa 2" remembered for the report
    QTest::addColumn<QString>("reportPrinter");
    QTest::newRow("station default") << "Caixa 2" << false << "";
    QTest::newRow("remembered for the report") << "Balcao" << true << "";
    QTest::newRow("report's own default") << kPadraoLedrano << false << "CAIXA 2";
}

// Against the machine's CUPS: queues named as CUPS allows, described as the operator knows
// them. The job lands on the described queue, on the document's paper, with no name of
// the station's.
void TestViewPdfDialog::printsOnTheSpoolersQueue()
{
    REQUIRE_CUPS();
    QFETCH(QString, defaultPrinter);
    QFETCH(bool, remembered);
    QFETCH(QString, reportPrinter);
    const QString mark = test::CupsTestQueues::mark();
    // Declared before the scope guard, so that on leaving the function the earlier print service
    // is back before the queues are taken away.
    test::CupsTestQueues spooler;
    const QString other = spooler.add(QStringLiteral("A_BALCAO"), QStringLiteral("Balcão"));
    const QString wanted = spooler.add(QStringLiteral("CAIXA_2"), QStringLiteral("Caixa 2"));
    QVERIFY2(!wanted.isEmpty() && !other.isEmpty(), qPrintable(spooler.error()));
    // The fake has to be gone before the real service is put in, so that only the guard below
    // undoes the replacement.
    m_print.reset();
    auto previous = replacePrintService(std::make_unique<CupsWithRecordedDialog>());
    // The guard also runs when a failed check returns early. It is declared after the service it
    // gives back, which is therefore still alive when the guard moves it.
    const auto restore = qScopeGuard([&] { replacePrintService(std::move(previous)); });

    // Adds the run's mark to the printer names stored as settings, so that they refer to the
    // queues made here and not to others on the machine. An empty name stays empty, as it has to
    // keep meaning "none".
    const auto withMark = [&](const QString &name) { return name.isEmpty() ? name : name + mark; };
    const Json memory = remembered ? Json{{"PEDIDO", withMark(QStringLiteral("caixa 2")).toStdString()}} : Json();
    // kPadraoLedrano selects the report's own default instead of naming a printer. With the mark
    // added it would no longer be recognised.
    storeSettings(Json(defaultPrinter == kPadraoLedrano ? defaultPrinter.toStdString()
                                                        : withMark(defaultPrinter).toStdString()),
                  memory);
    const QByteArray reportPrinterText = withMark(reportPrinter).toUtf8();
    PdfDialogActions actions(makePdf(), QStringLiteral("Pedido"),
                             {.config = report("PEDIDO", reportPrinter.isEmpty()
                                                             ? std::nullopt
                                                             : std::optional(reportPrinterText.constData()))});
    test::waitFor(actions.print());

    QVERIFY(notices().isEmpty());
    // In the "remembered" row the station default names the other printer, so an empty queue here
    // shows that the remembered one took precedence.
    QVERIFY(test::spooledJobs(other).isEmpty());
    const QList<test::SpooledJob> jobs = test::spooledJobs(wanted);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(test::jobAttribute(jobs[0].id, "media"), QStringLiteral("Custom.80x120mm"));
    QVERIFY2(jobs[0].title != CupsPrintService::defaultJobName(), qPrintable(jobs[0].title));
}

void TestViewPdfDialog::spoolerRefusalShowsNoticeAndDialog_data()
{
    QTest::addColumn<QString>("defaultPrinter");
    QTest::addColumn<QString>("title");
    QTest::newRow("chosen printer") << "Caixa 2" << "Impressora não localizada";
    QTest::newRow("report default printer") << kPadraoLedrano << "Impressora não encontrada";
}

// A real queue that rejects jobs (cupsreject): the spooler gives no job, and the operator
// sees the failure and the system dialog rather than "printed".
void TestViewPdfDialog::spoolerRefusalShowsNoticeAndDialog()
{
    // The queue itself exists and is found, so the choice of the printer succeeds and it is the
    // sending of the job that fails.
    REQUIRE_CUPS();
    QFETCH(QString, defaultPrinter);
    QFETCH(QString, title);
    const QString mark = test::CupsTestQueues::mark();
    test::CupsTestQueues spooler;
    const QString queue = spooler.add(QStringLiteral("CAIXA_2"), QStringLiteral("Caixa 2"),
                                      test::CupsTestQueues::State::rejecting);
    QVERIFY2(!queue.isEmpty(), qPrintable(spooler.error()));
    m_print.reset();
    auto service = std::make_unique<CupsWithRecordedDialog>();
    // The service is handed over below, so a plain pointer is kept for reading its recorded
    // dialogs. It stays valid until the guard puts the earlier service back.
    CupsWithRecordedDialog *cups = service.get();
    auto previous = replacePrintService(std::move(service));
    const auto restore = qScopeGuard([&] { replacePrintService(std::move(previous)); });

    // The same text serves as the station default in one row and as the report's default in both,
    // so either way of choosing leads to the rejecting queue.
    const QString stored = QStringLiteral("Caixa 2") + mark;
    storeSettings(Json(defaultPrinter == kPadraoLedrano ? defaultPrinter.toStdString() : stored.toStdString()),
                  Json());
    const QByteArray storedText = stored.toUtf8();
    const QByteArray pdf = makePdf();
    PdfDialogActions actions(pdf, QStringLiteral("Pedido"), {.config = report("PEDIDO", storedText.constData())});
    test::waitFor(actions.print());

    // Looks at the spooler itself, so a job that was accepted in spite of the refusal would be
    // noticed.
    QVERIFY(test::spooledJobs(queue).isEmpty());
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("warning"));
    QCOMPARE(notices()[0].title, title);
    QCOMPARE(cups->dialogs, QList<QByteArray>{pdf});
}

// A spooler that is not running lists no printer: the operator is told and gets the
// system dialog, never "printed".
void TestViewPdfDialog::stoppedSpoolerShowsNoticeAndDialog()
{
    // The directory is new and empty, so nothing listens at the socket path. No running CUPS is
    // needed, and hence there is no skip.
    QTemporaryDir dir;
    const QByteArray deadSocket = QFile::encodeName(dir.filePath(QStringLiteral("cups.sock")));
    // A server name that is an absolute path makes libcups use a local socket. The setting
    // outlives the test, so the guard sets it back to the default with a null pointer.
    cupsSetServer(deadSocket.constData());
    const auto restoreServer = qScopeGuard([] { cupsSetServer(nullptr); });
    m_print.reset();
    auto service = std::make_unique<CupsWithRecordedDialog>();
    CupsWithRecordedDialog *cups = service.get();
    auto previous = replacePrintService(std::move(service));
    const auto restore = qScopeGuard([&] { replacePrintService(std::move(previous)); });
    storeSettings(Json("Caixa 2"), Json());

    const QByteArray pdf = makePdf();
    PdfDialogActions actions(pdf, QStringLiteral("Pedido"), {});
    test::waitFor(actions.print());

    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("warning"));
    QCOMPARE(notices()[0].title, QStringLiteral("Nenhuma impressora encontrada"));
    QCOMPARE(cups->dialogs, QList<QByteArray>{pdf});
}

// A print server that takes the connection and never answers: the print runs while the
// UI loop goes on (a timer counts all through it), and once the time-out has passed the
// operator is told no printer was found. The system dialog, which would ask the same
// silent spooler on the UI thread, does not open.
void TestViewPdfDialog::unansweredSpoolerNeverFreezesThePrint()
{
    // The server must be listening, since a refused connection would fail at once and never reach
    // the time-out.
    test::SilentServer silent;
    QVERIFY(silent.listening());
    constexpr auto timeout = std::chrono::milliseconds(600);
    m_print.reset();
    // The plain service is used here, without the recorded dialog. If the print did open the
    // system dialog, it would be a real window, which the last check looks for.
    auto previous = replacePrintService(std::make_unique<CupsPrintService>(
        CupsPrintService::Options{.timeout = timeout, .server = silent.address()}));
    const auto restore = qScopeGuard([&] { replacePrintService(std::move(previous)); });
    storeSettings(Json("Caixa 2"), Json());

    qint64 noticeAt = -1;
    // Keeps the time of the first moment a notice is seen. The test for a negative value stops
    // later ticks from overwriting it.
    test::UiLoopWatch watch([&](qint64 now) {
        if (noticeAt < 0 && !notices().isEmpty())
            noticeAt = now;
    });
    PdfDialogActions actions(makePdf(), QStringLiteral("Pedido"), {});
    test::waitFor(actions.print());
    const qint64 took = watch.stop();

    QVERIFY2(silent.wasAsked(), "the spooler was never asked");
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("warning"));
    QCOMPARE(notices()[0].title, QStringLiteral("Nenhuma impressora encontrada"));
    // The notice may not come before the time-out has run out. 50 ms are allowed for inexact
    // timers, so with 600 ms the earliest accepted time is 550 ms.
    QVERIFY2(noticeAt >= timeout.count() - 50, qPrintable(QString::number(noticeAt)));
    // Two time-outs and 2000 ms of slack give a limit of 3200 ms. This keeps the print bounded
    // without depending on a fast machine.
    QVERIFY2(took < 2 * timeout.count() + 2000, qPrintable(QString::number(took)));
    // The longest pause between two ticks shows whether the UI thread was blocked. Waiting for the
    // spooler on that thread would give a gap of about the whole time-out, far above 250 ms.
    QVERIFY2(watch.longestGap() < 250,
             qPrintable(QStringLiteral("the UI loop stalled for %1 ms").arg(watch.longestGap())));
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QDialog *>(widget) || !widget->isVisible());
}

void TestViewPdfDialog::bytesThatAreNoPdf_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray html("<html><body>Manutencao</body></html>");
    // The first 200 bytes still begin like a PDF but lack its end, so a look at the header alone
    // would not be enough to reject them.
    const QByteArray cut = makePdf().left(200);
    for (const char *action : {"preview", "printCustom", "print"}) {
        QTest::addRow("%s, an HTML page", action) << action << html;
        QTest::addRow("%s, a cut PDF", action) << action << cut;
    }
}

// An error page or a cut download in place of the PDF is never written out as ".pdf" nor
// handed to a printer or the system dialog.
void TestViewPdfDialog::bytesThatAreNoPdf()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, bytes);
    m_print->fake().queues = queuesOf({QStringLiteral("Balcao")});
    const QDir temp = QDir::temp();
    // The list is taken before the action and compared afterwards, so that files left in the
    // shared temporary directory by an earlier run do not matter.
    const QStringList before = temp.entryList({QStringLiteral("Relatorio_quebrado-*")});
    PdfDialogActions actions(bytes, QStringLiteral("Relatorio_quebrado"), {});
    if (action == QLatin1String("preview"))
        test::waitFor(actions.preview());
    else if (action == QLatin1String("printCustom"))
        test::waitFor(actions.printCustom());
    else
        test::waitFor(actions.print());

    // All three actions give the same single notice, and the recorders below must stay empty
    // whichever action ran.
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("failure"));
    QCOMPARE(notices()[0].title, QStringLiteral("PDF inválido"));
    QCOMPARE(notices()[0].message, QStringLiteral("O PDF não foi gerado corretamente, tente novamente mais tarde."));
    QVERIFY(m_viewer->opened.isEmpty());
    QCOMPARE(temp.entryList({QStringLiteral("Relatorio_quebrado-*")}), before);
    QVERIFY(m_print->fake().jobs.isEmpty());
    QVERIFY(m_print->fake().dialogs.isEmpty());
}

void TestViewPdfDialog::noPdfShowsNoticeAndNoDialog()
{
    // With neither a PDF nor a generator the call finishes by itself, so it can be awaited
    // directly. The message differs from the one for a PDF that is broken.
    test::waitFor(viewPdfDialog(std::nullopt, QStringLiteral("Pedido"), 2.0 / 3, 2.0 / 3));
    QCOMPARE(m_nav->routes().size(), size_t(1));
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("failure"));
    QCOMPARE(notices()[0].title, QStringLiteral("PDF inválido"));
    QCOMPARE(notices()[0].message, QStringLiteral("Nenhum PDF foi informado gerado."));
    QVERIFY(m_print->fake().jobs.isEmpty());
    QVERIFY(m_print->fake().dialogs.isEmpty());
    QVERIFY(m_viewer->opened.isEmpty());
}

void TestViewPdfDialog::dialogTitleAndButtons()
{
    auto closedFlag = std::make_shared<bool>(false);
    const bool &closed = *closedFlag;
    auto open = [closedFlag]() -> QCoro::Task<void> {
        co_await viewPdfDialog(makePdf(), QStringLiteral("Recibo_Venda_12"), 2.0 / 3, 2.0 / 3);
        *closedFlag = true;
    };
    auto running = open();
    // The coroutine runs up to its first suspension as soon as it is called, so the dialog is
    // already on top without spinning the event loop.
    QVERIFY(content());
    // The title turns the underscores of the document name into blanks and puts "Documento" in
    // front.
    QCOMPARE(dialogTitle(), QStringLiteral("Documento Recibo Venda 12"));
    QVERIFY(content()->previewButton());
    QCOMPARE(content()->previewButton()->label(), QStringLiteral("Visualizar em PDF"));
    QCOMPARE(content()->printButton()->label(), QStringLiteral("Imprimir"));
    QCOMPARE(content()->printCustomButton()->label(), QStringLiteral("Escolher impressora"));
    QVERIFY(!content()->infoPanel());
    // widthRatio 2/3: one third of the window wide.
    QCOMPARE(topRoute()->content()->width(), 1200 - 2 * 400);

    // The click only starts the action, so the result is polled. No queue is set up, which shows
    // that choosing a printer by hand needs none of the configured ones.
    QTest::mouseClick(content()->printCustomButton(), Qt::LeftButton);
    QTRY_COMPARE(m_print->fake().dialogs.size(), 1);
    QTest::mouseClick(content()->previewButton(), Qt::LeftButton);
    QTRY_COMPARE(m_viewer->opened.size(), 1);
    QFile::remove(m_viewer->opened[0]);

    // Printing and previewing leave the dialog open. The coroutine goes on only when the route is
    // popped.
    QVERIFY(!closed);
    m_nav->maybePop();
    QTRY_VERIFY(closed);
}

void TestViewPdfDialog::hotKeys()
{
    m_print->fake().queues = queuesOf({QStringLiteral("Balcao")});
    // The keys are set before the dialog opens and differ from the defaults for printing, so the
    // button's label and the key handling below can be told apart from the built-in ones.
    globalNotifier().setKeyboardKeys({{Keyboard::print, QStringLiteral("f9")},
                                      {Keyboard::pdfViewer, QStringLiteral("f6")},
                                      {Keyboard::exit, QStringLiteral("escape")}});
    auto closedFlag = std::make_shared<bool>(false);
    const bool &closed = *closedFlag;
    auto open = [closedFlag]() -> QCoro::Task<void> {
        ViewPdfOptions options;
        options.hidePreview = true;
        co_await viewPdfDialog(makePdf(), QStringLiteral("Pedido"), 2.0 / 3, 2.0 / 3, std::move(options));
        *closedFlag = true;
    };
    auto running = open();
    QVERIFY(content());
    QVERIFY(!content()->previewButton());
    // The print button shows the configured key, not the default one.
    QCOMPARE(content()->printButton()->shortcut(), QStringLiteral("F9"));
    QVERIFY(content()->printButton()->showsBadge());
    // The body takes the focus, at the latest when it asks again after 300 ms.
    QTRY_VERIFY(QApplication::focusWidget()
                && (QApplication::focusWidget() == content() || content()->isAncestorOf(QApplication::focusWidget())));
    QWidget *focus = QApplication::focusWidget();

    QTest::keyClick(focus, Qt::Key_F9);
    waitForJobs(1);
    // No printer setting is stored in this test, so the job goes to the first listed queue.
    QCOMPARE(m_print->fake().jobs[0].printer, QStringLiteral("Balcao"));
    // The preview key works with the button hidden.
    QTest::keyClick(focus, Qt::Key_F6);
    QTRY_COMPARE(m_viewer->opened.size(), 1);
    QFile::remove(m_viewer->opened[0]);
    // The default print key is not bound when another one is configured.
    QTest::keyClick(focus, Qt::Key(*logicalKeyForName(keyboardDefaultKeyName(Keyboard::print))));
    // That nothing happens cannot be polled for, so a wrongly bound key gets 50 ms to produce a
    // second job before the count is checked.
    QTest::qWait(50);
    QCOMPARE(m_print->fake().jobs.size(), 1);

    QVERIFY(!closed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(closed);
    QCOMPARE(m_nav->routes().size(), size_t(1));
}

void TestViewPdfDialog::printOnStart()
{
    m_print->fake().queues = queuesOf({QStringLiteral("Balcao"), QStringLiteral("Caixa 2")});
    // This value makes the report's own default count. "caixa 2" then leads to the second queue,
    // so the job's printer shows that the report's configuration was used and not the fallback to
    // the first.
    storeSettings(Json(kPadraoLedrano.toStdString()), Json());
    auto open = []() -> QCoro::Task<void> {
        ViewPdfOptions options;
        options.config = report("PEDIDO", "caixa 2");
        options.printOnStart = true;
        options.printOnStartDelay = 20ms;
        co_await viewPdfDialog(makePdf(), QStringLiteral("Pedido"), 2.0 / 3, 10.0 / 13, std::move(options));
    };
    auto running = open();
    // With printOnStart the dialog does not appear at once, unlike in the other tests. It has to
    // be waited for, and the notice is already there when it does.
    QVERIFY(!content());
    QTRY_VERIFY(content());
    QCOMPARE(notices().size(), 1);
    QCOMPARE(notices()[0].kind, QStringLiteral("warning"));
    // The message that the print was sent has the warning colour too, so the kind alone does not
    // tell success from a problem. The title does.
    QCOMPARE(notices()[0].title, QStringLiteral("Impressão enviada"));
    waitForJobs(1);
    QCOMPARE(m_print->fake().jobs[0].printer, QStringLiteral("Caixa 2"));
    m_nav->maybePop();
}

void TestViewPdfDialog::fiscalInfoPanel()
{
    // The information is a parameter taken by value, so it lives in the coroutine's own frame and
    // each of the three calls can pass its own.
    auto open = [](PdfCustomInfo info) -> QCoro::Task<void> {
        ViewPdfOptions options;
        options.customInfo = std::move(info);
        co_await viewPdfDialog(makePdf(), QStringLiteral("NFCE"), 1.0 / 3, 2.0 / 3, std::move(options));
    };
    auto cancelled = open({{QStringLiteral("status"), QStringLiteral("Cancelado")},
                           {QStringLiteral("chaveAcesso"), QStringLiteral("3524 0112 3456")}});
    QVERIFY(content() && content()->infoPanel());
    // The labels are found by object name, so renaming them in the panel breaks these lookups.
    auto *heading = content()->infoPanel()->findChild<QLabel *>(QStringLiteral("nfceHeading"));
    QCOMPARE(heading->text(), QStringLiteral("NFC-e Cancelado"));
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFD97706));
    // No message was given, so the label must be missing altogether and not merely empty.
    QVERIFY(!content()->infoPanel()->findChild<QLabel *>(QStringLiteral("nfceMessage")));
    auto *key = content()->infoPanel()->findChild<QLabel *>(QStringLiteral("infoValue"));
    QCOMPARE(key->text(), QStringLiteral("3524 0112 3456"));
    // The operator has to be able to select the key with the mouse in order to copy it.
    QVERIFY(key->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Each dialog is popped before the next case, as content() looks only at the top route.
    m_nav->maybePop();

    auto authorised = open({{QStringLiteral("status"), QStringLiteral("Autorizado")},
                            {QStringLiteral("message"), QStringLiteral("Autorizado o uso da NF-e")},
                            {QStringLiteral("protocolo"), QStringLiteral("135240000012345")}});
    QVERIFY(content() && content()->infoPanel());
    heading = content()->infoPanel()->findChild<QLabel *>(QStringLiteral("nfceHeading"));
    // The heading's colour follows the status: green for "Autorizado", amber for "Cancelado".
    QCOMPARE(heading->palette().color(QPalette::WindowText), QColor::fromRgba(0xFF16A34A));
    QVERIFY(content()->infoPanel()->findChild<QLabel *>(QStringLiteral("nfceMessage")));
    m_nav->maybePop();

    // A protocol number alone does not bring up the panel; without a status it is left out.
    auto noStatus = open({{QStringLiteral("protocolo"), QStringLiteral("1")}});
    QVERIFY(content() && !content()->infoPanel());
    m_nav->maybePop();
}

void TestViewPdfDialog::grabDialog()
{
    QMap<Keyboard, QString> keys;
    // Sets the default keys explicitly, because init() has cleared them, so the pictures show the
    // buttons with their usual keys.
    for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
        keys.insert(action, name);
    globalNotifier().setKeyboardKeys(keys);
    const PdfCustomInfo info{
        {QStringLiteral("status"), QStringLiteral("Autorizado")},
        {QStringLiteral("message"), QStringLiteral("Autorizado o uso da NF-e")},
        {QStringLiteral("protocolo"), QStringLiteral("135240000012345")},
        {QStringLiteral("protocoloDataHora"), QStringLiteral("12/01/2024 14:32")},
        {QStringLiteral("chaveAcesso"), QStringLiteral("3524 0112 3456 7800 0190 6500 1000 0001 2310 0000 1234")}};
    auto open = [info]() -> QCoro::Task<void> {
        ViewPdfOptions options;
        options.customInfo = info;
        co_await viewPdfDialog(makePdf(), QStringLiteral("NFCE"), 1.0 / 3, 2.0 / 3, std::move(options));
    };
    auto running = open();
    QVERIFY(content());
    // Gives the dialog time to finish its layout and take the focus before the first picture.
    QTest::qWait(50);
    // In both themes, as an operator sees them.
    for (const bool dark : {false, true}) {
        TavroTheme::instance().setDarkMode(dark);
        // Lets the repaints caused by the theme change run. Otherwise the picture could still show
        // the earlier colours.
        QCoreApplication::processEvents();
        QVERIFY(test::saveGrab(m_window.get(), dark ? QStringLiteral("view_pdf_dialog_dark.png")
                                                    : QStringLiteral("view_pdf_dialog_light.png")));
    }
    // The theme is a single shared instance that outlives this test, so it is put back to light at
    // the end.
    TavroTheme::instance().setDarkMode(false);
}

// Supplies a main() with a QApplication, which the widgets need. The include below brings in the
// generated meta-object code, required because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(TestViewPdfDialog)
#include "tst_view_pdf_dialog.moc"
