// Printing from the sale screen over the fake back office: the thermal order print (F6
// and "Térmica"), the options dialog (F7, "Impressão" and the opening action) with the
// entries the sale's reports and fiscal note give, and what each entry does.

#include "app/modules/fiscal/nfce_dialog.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/components/print_options.h"
#include "app/modules/invoice/flows/invoice_printing.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "support/fake_print_service.h"
#include "support/real_look.h"
#include "support/sale_screen_fixture.h"

#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

// Lets QTest store Json in its data columns; entries_data and chosenEntry_data pass report lists
// and notes that way.
Q_DECLARE_METATYPE(Json)

namespace {

// The sale behind table seven. Expected texts spell its id out as 55, for example in "Documento
// pedido 55".
constexpr qint64 kSaleId = test::kTableSevenSale;
const QString kReports = QStringLiteral("/relatorios/relatorio/gerarRelatorio");

// One report configuration as the back office returns it. The code identifies the report and the
// printer name says where its output goes.
Json report(qint64 id, const char *code, Json description = Json(), const char *printer = "Padrao Ledrano")
{
    Json config{{"id", id}, {"codigoRelatorio", code}, {"copias", 1}, {"impressoraPadrao", printer}};
    // A null description leaves the key out altogether, which makes the options dialog fall back
    // to "Relatório" as the entry's title.
    if (!description.is_null())
        config["descricaoRelatorio"] = description;
    return config;
}

// A fiscal note of the sale. The rows below use situation 5 for a cancelled note and 3 for a live
// one.
Json note(int situacao)
{
    return Json{{"id", 31},         {"orcamentoId", kSaleId}, {"situacao", situacao}, {"numero", 45},
                {"protocolo", "1"}, {"chaveAcesso", "3524"},  {"dataEntSai", "2026-12-18"}, {"horaEntSai", "14:37:05"}};
}

} // namespace

// Presses keys and buttons on the sale screen and compares everything that follows with one list
// of strings from observed(). Reports, notes and printers are faked, and the NFC-e dialog is
// replaced by a recorder, so a test sets up the back office, opens the sale, triggers an action
// and waits until the list matches.
class TestPrinting : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SaleScreenFixture> m_screen;
    // Puts the fake print service in place for as long as this object lives; printer() gives
    // access to its queues and recorded jobs.
    std::unique_ptr<test::ScopedPrintService> m_print;
    // One line per call of the replaced NFC-e opener, for example "nfce 55", with " emission"
    // added when emission is required.
    QStringList m_nfce;

    fakes::FakeBackOffice &office() { return m_screen->office(); }
    test::FakePrintService &printer() { return m_print->fake(); }

    PrintOptionsContent *options() const
    {
        // Null without a dialog, or when the one on top isn't the options dialog, so it can be
        // polled.
        return m_screen->shell() ? m_screen->shell()->findChild<PrintOptionsContent *>() : nullptr;
    }
    QStringList entryTexts() const
    {
        QStringList out;
        // Reads options() without a null check, so callers wait until the dialog is open. Title
        // and subtitle are joined by " | ", and an entry without a subtitle gives its title alone.
        for (const PrintOption &option : options()->options())
            out << option.title + (option.subtitle ? QStringLiteral(" | ") + *option.subtitle : QString());
        return out;
    }

    // What the station has done so far: the writes it sent, the dialog on top, the print
    // jobs, the NFC-e dialogs opened and the notices on show.
    QStringList observed() const
    {
        // The list is grouped by kind, not by time: writes, dialog, jobs, NFC-e openings, notices.
        // Expected outcomes must follow that order.
        QStringList out = m_screen->writes();
        if (!m_screen->dialogTitle().isEmpty())
            out << QStringLiteral("dialog ") + m_screen->dialogTitle();
        // The job name is added only when there is one, so a report gives "job Termica_2" and a
        // note "job Balcao nfce-31".
        for (const test::FakePrintService::Job &job : m_print->fake().jobs)
            out << QStringLiteral("job ") + job.printer + (job.jobName.isEmpty() ? QString() : QLatin1Char(' ') + job.jobName);
        for (const QString &opened : m_nfce)
            out << opened;
        for (const QString &notice : m_screen->notices())
            out << QStringLiteral("notice ") + notice;
        return out;
    }

    // Replaces the whole list. The dialog reads the reports when it opens, so this must be called
    // first.
    void setReports(const Json &configs) { office().state()["backoffice"]["relatorios"]["orcamento"] = configs; }

    InvoicePage *openSale(std::optional<InvoiceInitialAction> action = std::nullopt)
    {
        InvoicePage *page = m_screen->open(test::tableSeven(), action);
        // The screen focuses its search field once it is ready, and key presses should wait for
        // that. With an opening action a dialog may hold the focus instead, so there is no wait.
        if (page && !action)
            (void)QTest::qWaitFor([page] { return page->header()->searchField()->editor()->hasFocus(); });
        // Loading the sale sends requests of its own; they are dropped so that the checks see just
        // what the action causes.
        office().clearRequests();
        return page;
    }

    // Opens the options with F7 and waits until the entries take the keyboard.
    bool openOptions()
    {
        if (!openSale())
            return false;
        m_screen->press(Qt::Key_F7);
        // Waiting for the focus matters because the digits that choose an entry would otherwise go
        // to the screen behind.
        return QTest::qWaitFor([this] { return options() && options()->hasFocus(); });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_screen = std::make_unique<test::SaleScreenFixture>();
        m_print = std::make_unique<test::ScopedPrintService>();
        // The printer saved below as the default isn't one of these two queues, while "Termica_2"
        // is, so a report set to it has a printer to go to.
        printer().queues = {PrinterQueue{QStringLiteral("Balcao"), false, QString()},
                            PrinterQueue{QStringLiteral("Termica_2"), false, QString()}};
        m_nfce.clear();
        // Takes the place of the real NFC-e dialog: it notes the sale and returns at once, so the
        // flow goes on without waiting for input.
        setNfceDialogOpener([this](Orcamento sale, bool requiresEmission) -> QCoro::Task<void> {
            m_nfce << QStringLiteral("nfce %1%2").arg(sale.id.value_or(0)).arg(requiresEmission ? " emission" : "");
            co_return;
        });
        office().state()["vendas"] = Json::array({test::openSaleOfType(5, kSaleId, "007")});
        office().state()["vendaItens"] = Json::array(
            {Json{{"id", 5001}, {"orcamentoId", kSaleId}, {"sequencia", 1}, {"produtoId", 101}, {"descricao", "Suco"},
                  {"quantidade", 2}, {"unidadeId", 1}, {"valorUnitario", 8.0}, {"cancelado", false}}});
        // Notes and reports start empty, and a test adds what its entries need. With neither, the
        // dialog offers "Gerar NFC-e" and the two fixed entries.
        office().state()["notasFiscais"] = Json::array();
        setReports(Json::array());
        test::waitFor(Memory1::write(Keys::defaultPrinter, Json("Padrao Ledrano")));
    }

    void cleanup()
    {
        // The opener captures this fixture, so it is removed before the fixture's parts are torn
        // down.
        setNfceDialogOpener({});
        // The screen goes first, while the print service it may still use is in place.
        m_screen.reset();
        m_print.reset();
    }

    // ---- the thermal order print

    void thermalPrint_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("emptyReply");
        QTest::addColumn<QStringList>("outcome");

        // The viewer stays open as the top dialog while the job goes out. The notice ends in " / "
        // because its title and message are joined that way and the message is empty.
        const QStringList printed{QStringLiteral("POST ") + kReports, QStringLiteral("dialog Documento pedido 55"),
                                  QStringLiteral("job Termica_2"), QStringLiteral("notice Impressão enviada / ")};
        QTest::newRow("F6") << QStringLiteral("F6") << false << printed;
        QTest::newRow("the header's Térmica") << QStringLiteral("button") << false << printed;
        // An empty reply leaves no document to show, so there is neither a dialog nor a job, just
        // the notice.
        QTest::newRow("no PDF in the reply: the viewer tells")
            << QStringLiteral("F6") << true
            << QStringList{QStringLiteral("POST ") + kReports,
                           QStringLiteral("notice PDF inválido / Nenhum PDF foi informado gerado.")};
    }

    // The order goes out at once through its report, on the printer that report's
    // configuration chooses.
    void thermalPrint()
    {
        QFETCH(QString, how);
        QFETCH(bool, emptyReply);
        QFETCH(QStringList, outcome);
        // Two reports with different printers: a flow that took the first one would send ORC001 to
        // the wrong printer.
        setReports(Json::array({report(11, "ORC001", "Pedido (cupom)"),
                                report(14, "Pedido.PED0001", "Pedido térmico", "Termica_2")}));
        if (emptyReply)
            office().script("POST", kReports, {.reply = FakeReply::data(Json::array())});
        InvoicePage *page = openSale();
        QVERIFY(page);
        if (how == QLatin1String("F6")) {
            m_screen->press(Qt::Key_F6);
        } else {
            auto *button = page->header()->findChild<AppTintedButton *>(QStringLiteral("invoiceThermal"));
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // observed() is polled until the whole list matches, as the request, the viewer, the job
        // and the notice arrive one after another.
        QTRY_COMPARE_WITH_TIMEOUT(observed(), outcome, 10000);
        const QList<FakeRequest> sent = office().requestsTo("POST", kReports);
        QCOMPARE(sent.size(), 1);
        const Json body = sent[0].json();
        // jsonText gives the JSON form, so a string keeps its quotes. The id in the parameters
        // below is likewise the string "55", not a number.
        QCOMPARE(test::jsonText(body.value("codigoRelatorio", Json())), QStringLiteral(R"("Pedido.PED0001")"));
        QCOMPARE(test::jsonText(body.value("parametros", Json())), QStringLiteral(R"([{"nome":"id","valor":"55"}])"));
        // The start of the data shows that a PDF reached the printer rather than the reply's
        // wrapping.
        if (!emptyReply)
            QCOMPARE(printer().jobs[0].pdf.left(5), QByteArray("%PDF-"));
    }

    // ---- the options dialog

    void optionsOpenFrom_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F7") << QStringLiteral("F7");
        QTest::newRow("the header's Impressão") << QStringLiteral("button");
        QTest::newRow("the opening action") << QStringLiteral("print");
    }

    void optionsOpenFrom()
    {
        QFETCH(QString, how);
        // For "print" the dialog opens with the screen itself, so neither branch below presses
        // anything.
        InvoicePage *page = openSale(how == QLatin1String("print") ? std::optional(InvoiceInitialAction::print)
                                                                   : std::nullopt);
        QVERIFY(page);
        if (how == QLatin1String("F7")) {
            m_screen->press(Qt::Key_F7);
        } else if (how == QLatin1String("button")) {
            auto *button = page->header()->findChild<AppTintedButton *>(QStringLiteral("invoiceReport"));
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(options());
        QCOMPARE(m_screen->dialogTitle(), QStringLiteral("Opções de impressão"));
        QCOMPARE(m_screen->shell()->options().subtitle, std::optional<QString>(QStringLiteral("Orçamento 55")));
        // The entries depend on one look-up of the reports and one of the notes; neither may be
        // repeated.
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/relatorios/configuracaorelatorio")).size(), 1);
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/fiscal/notafiscal")).size(), 1);
    }

    void entries_data()
    {
        QTest::addColumn<Json>("configs");
        QTest::addColumn<Json>("notes");
        QTest::addColumn<QString>("leave");  // "esc" or "outside"
        QTest::addColumn<QStringList>("expected");

        // These two entries close the list whatever is configured. The NFC-e entry stands before
        // them, and configured reports come before that.
        const QStringList fixed{QStringLiteral("Reimpressão de produção | Reimprimir itens na cozinha/bar"),
                                QStringLiteral("Térmica padrão | Pedido na impressora térmica")};
        const QString generate = QStringLiteral("Gerar NFC-e | Emitir a nota fiscal desta venda");
        const QString print = QStringLiteral("NFC-e | Imprimir a nota fiscal emitida");
        QTest::newRow("nothing configured, no note")
            << Json::array() << Json::array() << QStringLiteral("esc") << QStringList{generate} + fixed;
        // A cancelled note counts as none, so the sale can still be given a new one.
        QTest::newRow("the only note cancelled")
            << Json::array() << Json::array({note(5)}) << QStringLiteral("outside") << QStringList{generate} + fixed;
        // One live note is enough to switch the entry from generating to printing, even with a
        // cancelled one ahead of it.
        QTest::newRow("a live note") << Json::array() << Json::array({note(5), note(3)}) << QStringLiteral("esc")
                                     << QStringList{print} + fixed;
        // 12 stays ahead of 11, so the configured order is kept and not sorted by id. Report 11
        // has no description and shows as "Relatório".
        QTest::newRow("configured reports first, in order")
            << Json::array({report(12, "ORC002", "Produção (cozinha)"), report(11, "ORC001")}) << Json::array()
            << QStringLiteral("outside")
            << QStringList{QStringLiteral("Produção (cozinha) | ORC002"), QStringLiteral("Relatório | ORC001"), generate}
                   + fixed;
    }

    // The entries the sale's reports and note give; leaving the dialog does nothing more.
    void entries()
    {
        QFETCH(Json, configs);
        QFETCH(Json, notes);
        QFETCH(QString, leave);
        QFETCH(QStringList, expected);
        setReports(configs);
        office().state()["notasFiscais"] = notes;
        QVERIFY(openOptions());
        QCOMPARE(entryTexts(), expected);
        office().clearRequests();
        if (leave == QLatin1String("esc")) {
            m_screen->press(Qt::Key_Escape);
        } else {
            // The point (4, 4) lies near the window's corner, outside the dialog. mapFrom turns it
            // into the coordinates of the widget found there, as mouseClick expects.
            QWidget *barrier = m_screen->window()->childAt(4, 4);
            QVERIFY(barrier);
            QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(m_screen->window(), QPoint(4, 4)));
        }
        QTRY_VERIFY(!m_screen->shell());
        // An empty result would match at once, so the pause gives a late request or notice the
        // chance to show up.
        QTest::qWait(300);
        QCOMPARE(observed(), QStringList());
        QVERIFY(office().requests().isEmpty());
    }

    void chosenEntry_data()
    {
        QTest::addColumn<Json>("configs");
        QTest::addColumn<Json>("notes");
        QTest::addColumn<Json>("reportReply");  // a scripted reply of the report; null: the fake's
        QTest::addColumn<int>("entry");         // the digit pressed
        QTest::addColumn<QStringList>("outcome");

        const Json configs = Json::array({report(11, "ORC001", "Pedido (cupom)")});
        const QString generated = QStringLiteral("POST ") + kReports;
        QTest::newRow("a configured report opens in the viewer")
            << configs << Json::array() << Json() << 1
            << QStringList{generated, QStringLiteral("dialog Documento pedido 55")};
        // Differs from the thermal print, which reports a missing PDF with a notice.
        QTest::newRow("a configured report without a PDF closes silently")
            << configs << Json::array() << Json::array() << 1 << QStringList{generated};
        QTest::newRow("Gerar NFC-e hands the sale to the NFC-e dialog")
            << Json::array() << Json::array() << Json() << 1 << QStringList{QStringLiteral("nfce 55")};
        // The job lands on the Balcao queue although the saved default names another printer.
        QTest::newRow("NFC-e prints the live note")
            << Json::array() << Json::array({note(3)}) << Json() << 1
            << QStringList{QStringLiteral("POST /fiscal/notafiscal/31/imprimirNFeNFCe"),
                           QStringLiteral("job Balcao nfce-31")};
        QTest::newRow("Reimpressão de produção opens the reprint")
            << Json::array() << Json::array() << Json() << 2
            << QStringList{QStringLiteral("dialog Reimprimir produção")};
        // The configured report is entry 1, "Gerar NFC-e" 2, the reprint 3 and "Térmica padrão" 4,
        // hence the digit. The report itself serves both entry 1 and entry 4.
        QTest::newRow("Térmica padrão prints the order")
            << Json::array({report(14, "Pedido.PED0001", Json(), "Termica_2")}) << Json::array() << Json() << 4
            << QStringList{generated, QStringLiteral("dialog Documento pedido 55"), QStringLiteral("job Termica_2"),
                           QStringLiteral("notice Impressão enviada / ")};
    }

    void chosenEntry()
    {
        QFETCH(Json, configs);
        QFETCH(Json, notes);
        QFETCH(Json, reportReply);
        QFETCH(int, entry);
        QFETCH(QStringList, outcome);
        setReports(configs);
        office().state()["notasFiscais"] = notes;
        // Null leaves the fake's own reply in place. An empty array isn't null, so it is scripted
        // and gives a reply without a PDF.
        if (!reportReply.is_null())
            office().script("POST", kReports, {.reply = FakeReply::data(reportReply)});
        QVERIFY(openOptions());
        office().clearRequests();
        // Qt's digit keys have consecutive codes, so entry 4 gives Qt::Key_4.
        m_screen->press(Qt::Key_0 + entry);
        QTRY_COMPARE_WITH_TIMEOUT(observed(), outcome, 10000);
        QTest::qWait(300);
        // Compared a second time after the pause, so an extra job, dialog or notice that comes
        // late fails the test too.
        QCOMPARE(observed(), outcome);
        const QList<FakeRequest> reports = office().requestsTo("POST", kReports);
        // Rows that generate no report skip these checks. The others have a single configuration,
        // so configs[0] is the one that was chosen.
        if (!reports.isEmpty()) {
            QCOMPARE(test::jsonText(reports[0].json().value("parametros", Json())),
                     QStringLiteral(R"([{"nome":"id","valor":"55"}])"));
            QCOMPARE(test::jsonText(reports[0].json().value("codigoRelatorio", Json())),
                     test::jsonText(configs[0]["codigoRelatorio"]));
        }
    }

    // Called by a fiscal dialog: no table, only the sale.
    void withoutATableTheReprintDoesNothing()
    {
        auto finished = std::make_shared<test::Finished>();
        [[maybe_unused]] auto runner = test::track(
            InvoicePrinting::onReport(m_screen->window(), std::nullopt, Orcamento{.id = kSaleId}, {}), finished);
        QTRY_VERIFY(options());
        // The entry is still offered without a table; it is choosing it that has no effect.
        QCOMPARE(entryTexts().at(1), QStringLiteral("Reimpressão de produção | Reimprimir itens na cozinha/bar"));
        office().clearRequests();
        QTRY_VERIFY(options()->hasFocus());
        m_screen->press(Qt::Key_2);
        // The flow has to end by itself, with no dialog, write or notice left behind.
        QTRY_VERIFY(finished->done);
        QCOMPARE(observed(), QStringList());
        QVERIFY(office().requests().isEmpty());
    }

    void noSale_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("options") << true;
        QTest::newRow("thermal print") << false;
    }

    void noSale()
    {
        QFETCH(bool, dialog);
        // A free table number 7 without a sale, so both ways in have nothing to print.
        const TableModel freeTable(std::nullopt, TableStatus::open, 7, 5);
        // Awaited to the end, because without a sale no dialog opens that would need an answer.
        // Both calls show the same notice and send nothing.
        if (dialog)
            test::waitFor(InvoicePrinting::onReport(m_screen->window(), freeTable));
        else
            test::waitFor(InvoicePrinting::onDefaultReport(freeTable));
        QCOMPARE(observed(), QStringList{QStringLiteral(
                                 "notice Nenhum orçamento selecionado / Verifique o orçamento atual e tente novamente.")});
        QVERIFY(office().requests().isEmpty());
    }
};

// Runs the slots in a QApplication, which the widgets need; the generated moc file is included for
// the class defined above.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
