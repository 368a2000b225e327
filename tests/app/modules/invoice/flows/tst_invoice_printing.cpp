// Printing a sale's documents: the direct print's printer rule on a fake print service and
// through a real CUPS queue, and the NFC-e print against the fake back office (issuing an
// open note under the issuance right, printing only issued notes, the viewer with the
// note's details).

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/data/access/access_repository.h"
#include "app/modules/invoice/flows/invoice_printing.h"
#include "app/shared/pdf_preview/report_dialog_content.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/cups_queues.h"
#include "support/fake_print_service.h"
#include "support/navigator_window.h"
#include "support/prompt_answers.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

// Json is a column type of the data tables below, and QTest stores column values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(vorda::fakes::FakeReply)

namespace {

// Builds a one-page PDF in memory. ExactMatch keeps the requested size instead of snapping it to a
// nearby standard format, so the default 80 x 200 mm page is what directPrint expects back as the
// media "Custom.80x200mm".
QByteArray makePdf(QSizeF millimetres = QSizeF(80, 200))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer before the bytes are returned. The
        // PDF's closing parts are written when painting ends, so returning from inside the block
        // could hand out an unfinished document.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 400), QStringLiteral("NFC-e"));
    }
    return bytes;
}

// Keeps the order of the names. The printer rule depends on it: the first queue is the fallback,
// and the first queue that matches a partial name wins.
QList<PrinterQueue> queues(const QStringList &names)
{
    QList<PrinterQueue> list;
    for (const QString &name : names)
        list << PrinterQueue{name, false, QString()};
    return list;
}

using test::Finished;
using test::track;

} // namespace

// Each row gets a fresh signed-in station, print service, prompt answers and navigator window from
// init(). The slots then call InvoicePrinting directly and judge it by what it leaves behind: jobs
// and system dialogs on the fake printer, POSTs on the fake back office, prompts asked, and the
// notices or dialog on the navigator.
class TestInvoicePrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // Held through a pointer so that directPrintOnTheSpooler can drop the fake in the middle of a
    // test; the other slots reach it through printer().
    std::unique_ptr<test::ScopedPrintService> m_print;
    test::NavigatorWindow m_window;
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown

    fakes::FakeBackOffice &office() { return *m_station->office; }
    test::FakePrintService &printer() { return m_print->fake(); }

    Route *top() const { return m_window.navigator->topRoute(); }
    // Null unless the top route is a modal whose content is an AppDialogShell, so a null result
    // also serves as the check that no dialog is showing.
    AppDialogShell *shell() const
    {
        Route *route = top();
        return route && route->kind() == Route::Kind::Modal ? qobject_cast<AppDialogShell *>(route->content()) : nullptr;
    }
    // Gives an empty string while no dialog is up, which lets QTRY_COMPARE poll it before the
    // dialog has appeared.
    QString dialogTitle() const { return shell() ? shell()->header()->titleText()->text() : QString(); }
    // Every text the top dialog shows.
    QStringList dialogTexts() const
    {
        return test::dialogTexts(shell());
    }
    // "title / message" of each notice shown.
    QStringList notices() const
    {
        return test::noticeTexts(m_window.navigator);
    }
    // Lists the POST paths under /fiscal/ in the order they were recorded. Reads and other traffic
    // are left out, so a row can compare the exact sequence, such as "autorizar" followed by
    // "imprimirNFeNFCe".
    QStringList writes() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.method == "POST" && request.path.startsWith(QLatin1String("/fiscal/")))
                out << request.path;
        }
        return out;
    }

    // Replaces the whole list, so the given note becomes the single one the back office knows.
    void setNote(const Json &note) { office().state()["notasFiscais"] = Json::array({note}); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        AccessRepository::installServerAuthorizer();
    }

    void init()
    {
        // The station comes first because the cashier signs in on it and office() reads through
        // it. A failed check in init() makes QTest skip the row's test function.
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        m_print = std::make_unique<test::ScopedPrintService>();
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("emitir")});
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}},
                                             QSize(1280, 820));
        QVERIFY(test::activateWindow(m_window));
        // Sign-in and the opening of the window may already have sent requests; clearing them last
        // leaves the record to the print under test.
        office().clearRequests();
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), so the station behind office() outlives the
        // prompt answers, the window and the print service.
        m_prompt.reset();
        m_window.window.reset();
        m_print.reset();
        m_station.reset();
    }

    // ---- the direct print's printer rule ----

    void directPrint_data()
    {
        // Names of the installed queues, in order; an empty list is a machine without printers.
        QTest::addColumn<QStringList>("installed");
        // The value stored under Keys::defaultPrinter; a null Json means the key is not written at
        // all, which is the absent setting.
        QTest::addColumn<Json>("defaultPrinter");
        // The queue that turns its job down; empty when none does.
        QTest::addColumn<QString>("refusing");
        QTest::addColumn<QString>("printedOn");  // empty: no job
        QTest::addColumn<QStringList>("shown");  // notices
        QTest::addColumn<bool>("systemDialog");

        // The order is chosen for the partial match. "hp" occurs in both Cozinha_HP and HP_Caixa,
        // and the expected printer is Cozinha_HP: the earlier queue in the list wins, although the
        // later one starts with the text.
        const QStringList three{QStringLiteral("Balcao"), QStringLiteral("Cozinha_HP"), QStringLiteral("HP_Caixa")};
        QTest::newRow("no printers") << QStringList{} << Json() << QString() << QString()
                                     << QStringList{QStringLiteral("Nenhuma impressora encontrada / ")} << true;
        QTest::newRow("no setting: the first printer")
            << three << Json() << QString() << QStringLiteral("Balcao") << QStringList{} << false;
        // This text stands for the first printer and is not searched for as a name: none of the
        // three queues contains it, yet the job goes to Balcao and no "não localizada" notice
        // appears.
        QTest::newRow("Padrao Ledrano in any case: the first printer")
            << three << Json("pAdRaO lEdRaNo") << QString() << QStringLiteral("Balcao") << QStringList{} << false;
        QTest::newRow("part of a name, any case") << three << Json("hp") << QString() << QStringLiteral("Cozinha_HP")
                                                  << QStringList{} << false;
        QTest::newRow("no printer matches")
            << three << Json("XYZ") << QString() << QString()
            << QStringList{QStringLiteral("Impressora não localizada / Impressora XYZ não localizada")} << true;
        QTest::newRow("a lower-case miss is named in upper case")
            << three << Json("xyz") << QString() << QString()
            << QStringList{QStringLiteral("Impressora não localizada / Impressora XYZ não localizada")} << true;
        // "caixa" finds HP_Caixa, which refuses. The attempt still counts as a job on the fake, so
        // the row expects a job, a notice and the system dialog together.
        QTest::newRow("refused print") << three << Json("caixa") << QStringLiteral("HP_Caixa")
                                       << QStringLiteral("HP_Caixa")
                                       << QStringList{QStringLiteral("Falha na impressão direta / ")} << true;
    }

    void directPrint()
    {
        QFETCH(QStringList, installed);
        QFETCH(Json, defaultPrinter);
        QFETCH(QString, refusing);
        QFETCH(QString, printedOn);
        QFETCH(QStringList, shown);
        QFETCH(bool, systemDialog);

        printer().queues = queues(installed);
        if (!refusing.isEmpty())
            printer().refusals.insert(refusing, QStringLiteral("Impressora offline"));
        if (!defaultPrinter.is_null())
            test::waitFor(Memory1::write(Keys::defaultPrinter, defaultPrinter));
        // Built once and kept, because the job and the system dialog must carry these very bytes.
        // A second makePdf() could differ, since a PDF records its creation time.
        const QByteArray pdf = makePdf();
        test::waitFor(InvoicePrinting::_directPrint(pdf, QStringLiteral("nfce-31")));

        if (printedOn.isEmpty()) {
            QVERIFY(printer().jobs.isEmpty());
        } else {
            // Exactly one job: a refused print is not tried again on another queue.
            QCOMPARE(printer().jobs.size(), 1);
            QCOMPARE(printer().jobs[0].printer, printedOn);
            QCOMPARE(printer().jobs[0].jobName, QStringLiteral("nfce-31"));
            QCOMPARE(printer().jobs[0].pdf, pdf);
            // The document's own paper, not a default one.
            QCOMPARE(printer().jobs[0].options.media, std::optional<QString>(QStringLiteral("Custom.80x200mm")));
        }
        QCOMPARE(notices(), shown);
        // The system dialog is the fallback when no queue took the document; where the direct
        // print worked, none may open.
        QCOMPARE(printer().dialogs.size(), systemDialog ? 1 : 0);
        if (systemDialog) {
            QCOMPARE(printer().dialogs[0].pdf, pdf);
            QCOMPARE(printer().dialogs[0].jobName, QStringLiteral("nfce-31"));
        }
    }

    // Through the machine's spooler: the job reaches the cups-pdf queue under the
    // document's name.
    void directPrintOnTheSpooler()
    {
        const QString queue = qEnvironmentVariable("VORDA_TEST_PRINTER");
        if (queue.isEmpty())
            QSKIP("VORDA_TEST_PRINTER is not set: no CUPS test queue (scripts/test starts one)");
        // Drops the fake set up by init() so that the print goes to the machine's CUPS. The later
        // reset in cleanup() then finds an empty pointer and does nothing.
        m_print.reset();
        // The queue's name is stored in lower case, so the match that ignores case is also tried
        // against a real queue.
        test::waitFor(Memory1::write(Keys::defaultPrinter, Json(queue.toLower().toStdString())));
        // The process id in the name tells this run's job from jobs that earlier runs left in the
        // same queue.
        const QString name = QStringLiteral("nfce-%1").arg(QCoreApplication::applicationPid());
        test::waitFor(InvoicePrinting::_directPrint(makePdf(), name));
        QVERIFY2(notices().isEmpty(), qPrintable(notices().join(QLatin1Char('\n'))));
        QList<test::SpooledJob> jobs;
        // The assignment inside the condition reads the queue afresh at each try. When the wait
        // succeeds, jobs holds the very list in which the name was found, and the loop below works
        // on that list.
        QTRY_VERIFY_WITH_TIMEOUT(!(jobs = test::spooledJobs(queue)).isEmpty()
                                     && std::any_of(jobs.cbegin(), jobs.cend(),
                                                    [&](const test::SpooledJob &job) { return job.title == name; }),
                                 30000);
        for (const test::SpooledJob &job : jobs) {
            if (job.title == name)
                QCOMPARE(test::jobAttribute(job.id, "media"), QStringLiteral("Custom.80x200mm"));
        }
    }

    // ---- the NFC-e ----

    void printNfce_data()
    {
        // The note's state when printing starts. As the row names tell, 1 is open, 2 contingency,
        // 3 authorised and 4 processing.
        QTest::addColumn<int>("situacao");
        QTest::addColumn<bool>("grant");             // the supervisor's answer to the prompt
        QTest::addColumn<Json>("authorisation");     // a scripted reply of "autorizar"; null: the route's
        QTest::addColumn<Json>("showInfo");          // Keys.mostrarDialogoInfoNfce
        // Prompt titles expected, in order; empty where the print must go ahead or fail without
        // asking the supervisor.
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QString>("outcome");        // "printed", "viewer <status>", "error <text>", "nothing"

        const QString authorize = QStringLiteral("/fiscal/notafiscal/31/autorizar");
        const QString print = QStringLiteral("/fiscal/notafiscal/31/imprimirNFeNFCe");
        const QStringList issuance{QStringLiteral("Emissão fiscal")};
        const QString notIssued = QStringLiteral("error A emissão fiscal não foi concluída.");
        // Rows that script the authorisation differ only in the state it reports, so the reply is
        // built from that number; ids 31 and 55 match the note that printNfce sets up.
        const auto reply = [](int situacao) {
            return Json::array({Json{{"success", true},
                                     {"notaFiscal", Json{{"id", 31}, {"orcamentoId", 55}, {"situacao", situacao}}}}});
        };

        QTest::newRow("open note: asks, authorises, then prints")
            << 1 << true << Json() << Json() << issuance << QStringList{authorize, print} << "printed";
        QTest::newRow("open note, prompt refused: nothing at all")
            << 1 << false << Json() << Json() << issuance << QStringList{} << "nothing";
        QTest::newRow("open note left open by the authorisation")
            << 1 << true << reply(1) << Json() << issuance << QStringList{authorize} << notIssued;
        QTest::newRow("open note left processing by the authorisation")
            << 1 << true << reply(4) << Json() << issuance << QStringList{authorize} << notIssued;
        // The reply holds an empty object, so it says nothing of the note's state. printNfce also
        // empties the back office's notes for this row, so looking the note up again cannot settle
        // it either.
        QTest::newRow("authorisation without a verdict, nothing found again")
            << 1 << true << Json::array({Json::object()}) << Json() << issuance << QStringList{authorize} << notIssued;
        // State 4 ends in the same error as an authorisation that failed, but with no prompt and
        // no POST.
        QTest::newRow("processing note is not authorised again")
            << 4 << true << Json() << Json() << QStringList{} << QStringList{} << notIssued;
        QTest::newRow("authorised, setting absent: printed directly")
            << 3 << true << Json() << Json() << QStringList{} << QStringList{print} << "printed";
        QTest::newRow("authorised, setting false: printed directly")
            << 3 << true << Json() << Json(false) << QStringList{} << QStringList{print} << "printed";
        // The print request is still posted, since the viewer shows the document it returns; what
        // is missing compared with the direct print is the job on the printer.
        QTest::newRow("authorised, setting true: the viewer")
            << 3 << true << Json() << Json(true) << QStringList{} << QStringList{print} << "viewer Autorizado";
        QTest::newRow("contingency, setting true: the viewer")
            << 2 << true << Json() << Json(true) << QStringList{} << QStringList{print} << "viewer Contingência";
        QTest::newRow("open note authorised, setting true: the viewer")
            << 1 << true << Json() << Json(true) << issuance << QStringList{authorize, print} << "viewer Autorizado";
    }

    void printNfce()
    {
        QFETCH(int, situacao);
        QFETCH(bool, grant);
        QFETCH(Json, authorisation);
        QFETCH(Json, showInfo);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, posted);
        QFETCH(QString, outcome);

        // Date and time are separate fields here; the viewer joins them and drops the seconds, so
        // "2026-12-18" and "14:37:05" are expected as "18/12/26 14:37".
        const Json note{{"id", 31},          {"orcamentoId", 55},       {"situacao", situacao},
                        {"numero", 45},      {"protocolo", "1352400"},  {"chaveAcesso", "3524 0112"},
                        {"dataEntSai", "2026-12-18"}, {"horaEntSai", "14:37:05"}};
        setNote(note);
        if (!authorisation.is_null()) {
            office().script("POST", QStringLiteral("/fiscal/notafiscal/31/autorizar"),
                            {.reply = FakeReply::data(authorisation)});
            // Recognises the row without a verdict by its empty first element and removes the
            // note, so a second look at the back office finds none.
            if (authorisation[0].empty())
                office().state()["notasFiscais"] = Json::array();
        }
        // Without an answer the prompt counts as refused; it is still recorded in asked.
        if (!grant)
            m_prompt->answer.reset();
        if (!showInfo.is_null())
            test::waitFor(Memory1::write(Keys::mostrarDialogoInfoNfce, showInfo));
        printer().queues = queues({QStringLiteral("Caixa")});

        auto finished = std::make_shared<Finished>();
        // The task is tracked rather than waited for, so that the test can act on the viewer or
        // the error dialog while it is running.
        [[maybe_unused]] auto runner = track(InvoicePrinting::_printNfce(NotaFiscal::fromJson(note)), finished);
        if (outcome.startsWith(QLatin1String("viewer"))) {
            QTRY_VERIFY(shell() && shell()->findChild<ReportDialogContent *>());
            QCOMPARE(dialogTitle(), QStringLiteral("Documento nfce-31"));
            auto *content = shell()->findChild<ReportDialogContent *>();
            QVERIFY(content->infoPanel());
            auto *heading = content->infoPanel()->findChild<QLabel *>(QStringLiteral("nfceHeading"));
            QVERIFY(heading);
            // "viewer " is 7 characters long, so "viewer Contingência" leaves "Contingência" and
            // the heading must read "NFC-e Contingência".
            QCOMPARE(heading->text(), QStringLiteral("NFC-e ") + outcome.mid(7));
            QVERIFY(dialogTexts().contains(QStringLiteral("18/12/26 14:37")));
            // Checked while the viewer is still open: showing the document must not print it.
            QVERIFY(printer().jobs.isEmpty());
            m_window.navigator->maybePop();
        } else if (outcome.startsWith(QLatin1String("error"))) {
            QTRY_COMPARE(dialogTitle(), QStringLiteral("Operação inválida"));
            // "error " is 6 characters long; the rest of the outcome is the message the dialog
            // must show.
            QVERIFY2(dialogTexts().contains(outcome.mid(6)), qPrintable(dialogTexts().join(QLatin1Char('|'))));
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        }
        // Reached after the dialog, if there was one, has been dismissed; the checks below need
        // the finished task, or a late request or job could be missed.
        QTRY_VERIFY(finished->done);
        QCOMPARE(m_prompt->asked, asked);
        QCOMPARE(writes(), posted);
        if (outcome == QLatin1String("printed")) {
            QCOMPARE(printer().jobs.size(), 1);
            QCOMPARE(printer().jobs[0].jobName, QStringLiteral("nfce-31"));
            // The same fixture as the fake's printed note, so equal bytes show that the document
            // reached the printer unchanged.
            QFile fixture(QStringLiteral(":/fakes/data/nfce.pdf"));
            QVERIFY(fixture.open(QIODevice::ReadOnly));
            QCOMPARE(printer().jobs[0].pdf, fixture.readAll());
        } else if (!outcome.startsWith(QLatin1String("viewer"))) {
            // Error and refused rows must leave the printer alone, system dialog included. Viewer
            // rows are left out here because their jobs were checked before the viewer was closed.
            QVERIFY(printer().jobs.isEmpty());
            QVERIFY(printer().dialogs.isEmpty());
        }
        if (outcome == QLatin1String("nothing"))
            QVERIFY(!shell());
        // The authorised note's issuance travels with the supervisor's token.
        if (!m_prompt->asked.isEmpty() && posted.contains(QStringLiteral("/fiscal/notafiscal/31/autorizar"))) {
            const QList<FakeRequest> sent = office().requestsTo("POST", QStringLiteral("/fiscal/notafiscal/31/autorizar"));
            // One authorisation per print, even in the rows where the note stays open afterwards.
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("lib-LIBEMISSAONFCE-1")});
        }
    }
};

QTEST_MAIN(TestInvoicePrinting)
#include "tst_invoice_printing.moc"
