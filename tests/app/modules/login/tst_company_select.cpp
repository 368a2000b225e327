/*
 * Runs the company picker against a scripted fake back office and checks what it shows, selects
 * and asks for. Tests that need a screen build a fresh harness, save a server and the account
 * "demo", create the widget under the harness window and wait for its load to finish. They then
 * compare the view, the rows and the company held by the global notifier, which is shared state
 * outside the widget. The formatting helpers are static and are tested directly, without a
 * harness.
 */
#include "app/modules/login/company_select.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/loading_view.h"
#include "design/theme/tavro_theme_context.h"
#include "../screen_harness.h"

#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using vorda::fakes::FakeReply;

// Lets the optional string be stored in a QVariant, which the columns of the formatDocument table
// need.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCompanySelect : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScreenHarness> m_h;
    int m_picks = 0;

    // Returns the widget while it is still loading, since no event loop runs in here. The harness
    // window is its parent and deletes it when cleanup() drops the harness.
    CompanySelect *open(bool saveServer = true)
    {
        m_h = std::make_unique<test::ScreenHarness>();
        if (saveServer)
            m_h->saveServer(m_h->office->baseUrl(), QStringLiteral("demo"));
        auto *select = new CompanySelect([this] { ++m_picks; }, m_h->window.get());
        select->resize(420, 500);
        select->show();
        return select;
    }

    // The spy only sees signals sent after it is made, so call this straight after showing the
    // widget or starting a reload, before anything runs the event loop.
    static void waitLoaded(CompanySelect *select)
    {
        QSignalSpy loaded(select, &CompanySelect::loadFinished);
        QVERIFY(loaded.wait(5000));
    }

    static const QString kPublic;

private Q_SLOTS:
    void init() { m_picks = 0; }
    void cleanup() { m_h.reset(); }

    void publicListSelectsTheFirstCompany()
    {
        CompanySelect *select = open();
        QCOMPARE(select->view(), CompanySelect::View::loading);
        auto *loading = select->findChild<LoadingView *>();
        QVERIFY(loading);
        QCOMPARE(loading->message(), QStringLiteral("Carregando empresas..."));
        waitLoaded(select);
        QCOMPARE(select->view(), CompanySelect::View::list);
        const QList<CompanyRow *> rows = select->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->name(), QStringLiteral("Cantina Bella Vista"));
        QCOMPARE(rows[0]->details(), QStringLiteral("CNPJ 45.781.236/0001-40 · SP"));
        // A blank trade name shows the legal name.
        QCOMPARE(rows[1]->name(), QStringLiteral("Bella Vista Alimentos Ltda - Filial Pinheiros"));
        // The first company is selected by the load itself. The later count of one pick shows that
        // this selection does not run the callback and only the click does.
        QCOMPARE(globalNotifier().selectedCompany()->id, rows[0]->company().id);
        QVERIFY(rows[0]->isSelected());
        QVERIFY(!rows[1]->isSelected());
        // One request was made, and the saved account travels as the "conta" query value.
        const auto requests = m_h->office->requestsTo("GET", kPublic);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValues(QStringLiteral("conta")), QStringList{QStringLiteral("demo")});

        QTest::mouseClick(rows[1], Qt::LeftButton);
        QCOMPARE(globalNotifier().selectedCompany()->id, rows[1]->company().id);
        QVERIFY(rows[1]->isSelected());
        QVERIFY(!rows[0]->isSelected());
        QCOMPARE(m_picks, 1);

        // A reload keeps a selection that is in the list.
        select->retry();
        waitLoaded(select);
        QCOMPARE(globalNotifier().selectedCompany()->id, select->rows()[1]->company().id);
    }

    void rowsAnimateTheirSelection()
    {
        CompanySelect *select = open();
        // The long duration leaves time to catch the rows halfway. It is set while the list is
        // still loading, before the rows are read.
        select->setRowAnimationDuration(std::chrono::milliseconds(800));
        waitLoaded(select);
        const QList<CompanyRow *> rows = select->rows();
        QCOMPARE(rows.size(), 2);
        const TavroThemeContext t = TavroThemeContext::of(rows[0]);
        const QColor selectedFill = ColorScheme::orElse(t.colors().primaryContainer, t.colors().primary);
        // A freshly loaded list shows its selection at once.
        QCOMPARE(rows[0]->fillColor(), selectedFill);
        QCOMPARE(rows[1]->fillColor(), t.colors().surface);

        QTest::mouseClick(rows[1], Qt::LeftButton);
        // The selected flag changes at once, while border and colours follow over the animation.
        QVERIFY(rows[1]->isSelected());
        // Waits for the first movement only. The border grows from 1.0 to 1.5, so a width strictly
        // between them, with a fill that is not yet final, proves a gradual change. The next
        // checks must run before the 800 ms are over.
        QTRY_VERIFY(rows[1]->borderWidth() > 1.0);
        QVERIFY(rows[1]->borderWidth() < 1.5);
        QVERIFY(rows[1]->fillColor() != selectedFill);
        // The row losing its selection shrinks from 1.5 back to 1.0 and is still above its resting
        // width here.
        QVERIFY(rows[0]->borderWidth() > 1.0);

        QTRY_COMPARE(rows[1]->borderWidth(), 1.5);
        QCOMPARE(rows[1]->fillColor(), selectedFill);
        QCOMPARE(rows[1]->borderColor(), t.colors().primary);
        QCOMPARE(rows[1]->tileColor(), t.colors().primary);
        QCOMPARE(rows[1]->initialColor(), QColor(Qt::white));
        // This row has its own wait, because its animation need not end in the same tick as the
        // other one.
        QTRY_COMPARE(rows[0]->borderWidth(), 1.0);
        QCOMPARE(rows[0]->fillColor(), t.colors().surface);
        QCOMPARE(rows[0]->borderColor(), t.hairline());
        QCOMPARE(rows[0]->tileColor(), t.panelColorStrong());
        QCOMPARE(rows[0]->initialColor(), t.textSecondary());
        // Between the rows the card's surface shows, not a window fill of the list.
        const QImage card = select->grab().toImage();
        // A point at half the row's width and 4 pixels below its bottom edge, mapped into the
        // coordinates of the grabbed picture.
        const QPoint gap = rows[0]->mapTo(select, QPoint(rows[0]->width() / 2, rows[0]->height() + 4));
        QCOMPARE(QColor(card.pixel(gap)), t.colors().surface);
    }

    // The first row pairs a missing server with status 200, whose scripted reply is an empty list.
    // If that reply were used, the text would be the one for an empty list, so the sign-in text
    // must come from the missing server.
    void missingListShowsCallout_data()
    {
        QTest::addColumn<bool>("saveServer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("no saved server") << false << 200
                                         << "Identifique-se para carregar suas empresas autorizadas.";
        QTest::newRow("404") << true << 404 << "Identifique-se para carregar suas empresas autorizadas.";
        QTest::newRow("empty list") << true << 200 << "Nenhuma empresa ativa encontrada para esta conta.";
    }

    void missingListShowsCallout()
    {
        QFETCH(bool, saveServer);
        QFETCH(int, status);
        m_h = std::make_unique<test::ScreenHarness>();
        if (saveServer)
            m_h->saveServer(m_h->office->baseUrl(), QStringLiteral("demo"));
        // The status column only picks the reply: 404 gives an error body, any other value an
        // empty array.
        m_h->office->script("GET", kPublic,
                            {.reply = status == 404 ? FakeReply::json(404, {{"message", "Not found"}})
                                                    : FakeReply::data(records::Json::array())});
        auto *select = new CompanySelect({}, m_h->window.get());
        select->show();
        // Polls the view rather than waiting for loadFinished, so it also works if the callout is
        // already up before a spy could be attached.
        QTRY_VERIFY(select->view() != CompanySelect::View::loading);
        QCOMPARE(select->view(), CompanySelect::View::callout);
        QTEST(select->calloutText(), "text");
        QVERIFY(!globalNotifier().selectedCompany());
    }

    void failedLoadOffersRetry()
    {
        m_h = std::make_unique<test::ScreenHarness>();
        m_h->saveServer(m_h->office->baseUrl(), QStringLiteral("demo"));
        // The scripted failure answers one request. The retry below gets the normal list, and the
        // reload test has to script the failure again.
        m_h->office->script("GET", kPublic, {.reply = FakeReply::json(500, {{"message", "falhou"}})});
        auto *select = new CompanySelect({}, m_h->window.get());
        select->resize(420, 400);
        select->show();
        waitLoaded(select);
        QCOMPARE(select->view(), CompanySelect::View::error);
        auto *errorCallout = select->findChild<AppCallout *>();
        QVERIFY(errorCallout);
        QCOMPARE(errorCallout->textLabel()->text(), QStringLiteral("Não foi possível carregar as empresas"));
        auto *retry = select->findChild<AppActionButton *>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        waitLoaded(select);
        QCOMPARE(select->view(), CompanySelect::View::list);

        // With a list on screen a failed reload keeps it and shows no error.
        m_h->office->script("GET", kPublic, {.reply = FakeReply::json(500, {{"message", "falhou"}})});
        select->retry();
        // Checked both right after the reload starts and after it fails, so neither a loading view
        // nor an error may replace the rows.
        QCOMPARE(select->view(), CompanySelect::View::list);
        waitLoaded(select);
        QCOMPARE(select->view(), CompanySelect::View::list);
        QCOMPARE(select->rows().size(), 2);
    }

    // The digit count decides the label once punctuation is ignored: 14 digits give CNPJ, 11 give
    // CPF. Another count, such as 13, returns the trimmed text without a label, and blank or
    // missing input returns no value.
    void formatDocument_data()
    {
        QTest::addColumn<std::optional<QString>>("document");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("14 digits punctuated") << std::optional<QString>(" 45.781.236/0001-40 ")
                                              << std::optional<QString>("CNPJ 45.781.236/0001-40");
        QTest::newRow("11 digits") << std::optional<QString>("12345678909")
                                   << std::optional<QString>("CPF 123.456.789-09");
        QTest::newRow("13 digits kept trimmed") << std::optional<QString>(" 1234567890123 ")
                                                << std::optional<QString>("1234567890123");
        QTest::newRow("blank") << std::optional<QString>("  ") << std::optional<QString>();
    }

    void formatDocument()
    {
        QFETCH(std::optional<QString>, document);
        QTEST(CompanySelect::formatDocument(document), "expected");
    }

    // What the rows show of the companies the back office sends.
    void rowsShowNamesAndDetails()
    {
        m_h = std::make_unique<test::ScreenHarness>();
        m_h->saveServer(m_h->office->baseUrl(), QStringLiteral("demo"));
        // A reference into the fake office's own data, so the edits show up in its reply. They
        // must be made before the widget is created and loads.
        records::Json &companies = m_h->office->state()["empresas"];
        companies[0]["cnpjCpf"] = "45.781.236/0001-40";
        companies[0]["uf"] = " rj ";
        companies[1]["nomeFantasia"] = "  ";
        companies[1]["razaoSocial"] = " ";
        companies[1]["cnpjCpf"] = " 1234567890123 ";
        companies[1]["uf"] = "";
        // A copy of the first company after its edits. The fields that matter are overwritten, and
        // the first entry stays as it is.
        records::Json third = companies[0];
        third["id"] = 3;
        third["nomeFantasia"] = nullptr;
        third["razaoSocial"] = " Filial Centro ";
        third["cnpjCpf"] = "123.456.789-09";
        third["uf"] = nullptr;
        companies.push_back(third);

        auto *select = new CompanySelect({}, m_h->window.get());
        select->resize(420, 500);
        select->show();
        waitLoaded(select);
        const QList<CompanyRow *> rows = select->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]->name(), QStringLiteral("Cantina Bella Vista"));
        // The state " rj " is trimmed and put in upper case, then joined to the document by a dot.
        // The other two rows have no state, so their details end without a separator.
        QCOMPARE(rows[0]->details(), QStringLiteral("CNPJ 45.781.236/0001-40 · RJ"));
        QCOMPARE(rows[1]->name(), QStringLiteral("N/A"));
        QCOMPARE(rows[1]->details(), QStringLiteral("1234567890123"));
        QCOMPARE(rows[2]->name(), QStringLiteral("Filial Centro"));
        QCOMPARE(rows[2]->details(), QStringLiteral("CPF 123.456.789-09"));
    }

    // The initial is taken from the displayed name, so a company with blank names shows "N" from
    // "N/A", while "?" is left for blank text. With no document and no state there are no details
    // at all, and a state alone stands without a separator. An empty version gives an empty label
    // even when a terminal is known.
    void namesAndDetails()
    {
        QCOMPARE(CompanySelect::initialOf(QStringLiteral(" cantina ")), QStringLiteral("C"));
        QCOMPARE(CompanySelect::initialOf(QStringLiteral("  ")), QStringLiteral("?"));
        Empresa blank;
        blank.nomeFantasia = QStringLiteral(" ");
        blank.razaoSocial = QStringLiteral("");
        QCOMPARE(EmpresaDisplayName::displayName(blank), QStringLiteral("N/A"));
        QCOMPARE(CompanySelect::initialOf(EmpresaDisplayName::displayName(blank)), QStringLiteral("N"));
        QCOMPARE(CompanySelect::detailsOf(blank), std::nullopt);
        blank.uf = QStringLiteral(" rj ");
        QCOMPARE(CompanySelect::detailsOf(blank), QStringLiteral("RJ"));
        QCOMPARE(CompanySelect::versionLabel(QStringLiteral("1.0.0"), QStringLiteral("CAIXA1")),
                 QStringLiteral("v 1.0.0 · Terminal CAIXA1"));
        QCOMPARE(CompanySelect::versionLabel(QStringLiteral("1.0.0"), std::nullopt), QStringLiteral("v 1.0.0"));
        QCOMPARE(CompanySelect::versionLabel(QStringLiteral(""), QStringLiteral("CAIXA1")), QString());
    }
};

// Defined outside the class because a static QString member that is not inline cannot be
// initialised inside it.
const QString TestCompanySelect::kPublic = QStringLiteral("/autenticar/identificacao/empresas");

QTEST_MAIN(TestCompanySelect)
#include "tst_company_select.moc"
