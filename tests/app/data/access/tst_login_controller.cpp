/*
 * Runs whole sign-in attempts of LoginController against a fake back office and checks what each
 * one leaves behind: the requests sent, the global state, the stored settings, the error text and
 * the navigation. init() gives each test and each data row a new station and controller, whose
 * callbacks record the home openings and company questions in members. A test first changes the
 * office's state or scripts a reply, then runs login(), because the attempt reads the office while
 * it runs. The tests that need something to happen in the middle call doLogin() themselves, keep
 * the task and wait for it later.
 */
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/data/access/login_controller.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/configuration/report_config_loading.h"
#include "support/signed_in_station.h"

#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeScript;
using fakes::Json;

// Lets Json be a column type in the data tables below, for addColumn and QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Blocks until the read has finished, so a test can compare the value directly. The tests take
// null to mean that nothing is stored under the key.
Json stored(Keys key)
{
    return test::waitFor(Memory1::read(key));
}

// Gives the company as the controller would hold it, built from the office's own record. An id the
// office does not have aborts the run, so a mistyped fixture id cannot pass for a failed sign-in.
Empresa fixtureCompany(const fakes::FakeBackOffice &office, qint64 id)
{
    for (const Json &company : office.state()["empresas"]) {
        if (company["id"] == id)
            return ProductPricing::companyFromJson(company);
    }
    // qFatal does not return, which is why no value follows it.
    qFatal("no such company");
}

// The back office's configuration of a company, to change before a sign-in reads it.
Json &configurationOf(fakes::FakeBackOffice &office, qint64 companyId)
{
    // The loop variable is a reference, so the caller gets the office's own record. With a copy,
    // the changes made by a test would not reach the reply to /sistema/configuracao.
    for (Json &configuration : office.state()["backoffice"]["configuracoes"]) {
        if (configuration["empresaId"] == companyId)
            return configuration;
    }
    qFatal("no such configuration");
}

} // namespace

class TestLoginController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // A QPointer, since a disposed controller deletes itself: it then reads as null, which
    // disposedDuringTheAttempt() waits for and which makes the delete in cleanup() do nothing.
    QPointer<LoginController> m_login;
    int m_homeOpened = 0;
    // One entry for each time the controller asked for a company, holding the companies it
    // offered. The size therefore tells how often the operator was asked.
    QList<std::vector<Empresa>> m_questions;
    // The id the chooser picks from the offered companies. Empty stands for an operator who closes
    // the question without choosing.
    std::optional<qint64> m_answer;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Types the identification and runs one attempt to its end.
    void login(const QString &identification)
    {
        // doLogin() gets the identification as an argument, but the field is filled as well,
        // because tests check that it is emptied after a success and keeps its text after a
        // failure.
        m_login->identificationController().setText(identification);
        test::waitFor(m_login->doLogin(identification));
    }

    // Checks the session, the global state and the stored operator together. A QVERIFY that fails
    // in here returns only from this helper; the calling test is marked as failed but goes on with
    // its next line.
    void verifySignedOut()
    {
        QVERIFY(!VordaSession::token());
        QVERIFY(!VordaSession::person());
        QVERIFY(!globalNotifier().selectedCompany());
        QVERIFY(stored(Keys::employeeId).is_null());
    }

private Q_SLOTS:
    void initTestCase() { installReportConfigLoading(); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        // The global state outlives a single test, so these three are put back here. Otherwise the
        // 4 decimals and the 650 ms read in signInFillsTheStationInOrder() could still be there in
        // a later test.
        globalNotifier().setCasasDecimaisValor(2);
        globalNotifier().setCasasDecimaisQuantidade(2);
        globalNotifier().setTempoEsperaPesquisaProduto(500);
        m_homeOpened = 0;
        m_questions.clear();
        // Company 1 is picked unless a test says otherwise.
        m_answer = 1;
        m_login = new LoginController;
        // Replaces the navigation with a counter, so most tests need no window.
        // homeIsTheOnlyRouteLeft() builds a controller without it.
        m_login->setHomeOpener([this] { ++m_homeOpened; });
        // The list is taken by value, so it lives in the coroutine's own frame and stays valid
        // however long the answer takes.
        m_login->setCompanyChooser([this](std::vector<Empresa> companies) -> QCoro::Task<std::optional<Empresa>> {
            m_questions.append(companies);
            std::optional<Empresa> chosen;
            for (const Empresa &company : companies) {
                // m_answer is tested first because two empty optionals compare equal: without the
                // test, a closed question would pick a company that has no id.
                if (m_answer && company.id == m_answer)
                    chosen = company;
            }
            co_return chosen;
        });
    }
    void cleanup()
    {
        // The controller is deleted while the station still exists, and the connections that use
        // it as context end with it. Changes made to the global state while the station is torn
        // down then reach no test's lambda.
        delete m_login;
        m_station.reset();
    }

    // The whole attempt: the requests in their fixed order, and the state it leaves.
    void signInFillsTheStationInOrder()
    {
        // Left over from an earlier operator. The sign-in has to clear it, which the check for
        // null further down confirms.
        test::waitFor(Memory1::write(Keys::currentFastCashId, Json(44)));
        // Values unlike every default, so that each one read shows in the global state.
        Json &configuration = configurationOf(office(), 1);
        configuration["vendaHabilitarFicha"] = true;
        // Sent as text, yet the global state has to hold the number 4.
        configuration["casasDecimaisValor"] = "4";
        configuration["tempoEsperaPesquisaProduto"] = 650;
        // The capture type arrives as a text here and has to end up as BalancaTipoCaptura::peso in
        // the label configuration.
        configuration["balancaTipoCaptura"] = "peso";
        configuration["balancaInicioCodigo"] = 3;
        configuration["balancaInicioIdentificacaoPesoValor"] = 9;
        configuration["balancaCasasDecimaisPesoValor"] = 3;
        // What the global state holds each time it announces a change.
        QStringList filled;
        // Takes a snapshot at each announcement and so records the order in which the state is
        // filled. With m_login as context, the connection ends when cleanup() deletes the
        // controller.
        connect(&globalNotifier(), &GlobalNotifier::changed, m_login, [&filled] {
            const GlobalNotifier &state = globalNotifier();
            QStringList now;
            if (state.selectedCompany())
                now << QStringLiteral("company");
            // An empty list counts as not yet filled, just like a missing one, so an announcement
            // that only resets the permissions adds no word. The accounts below follow the same
            // rule.
            if (state.userPermissions() && !state.userPermissions()->empty())
                now << QStringLiteral("permissions");
            if (state.userAccounts() && !state.userAccounts()->empty())
                now << QStringLiteral("accounts");
            if (!state.enabledModules().isEmpty())
                now << QStringLiteral("configuration");
            if (state.defaultStartTab() != 0)
                now << QStringLiteral("startTab");
            // Equal snapshots in a row are kept once, so the list shows the order of the steps and
            // not the number of signals. The first snapshot goes in even when it is blank: a
            // change announced before a company is selected would put an empty text in front and
            // fail the comparison.
            if (filled.isEmpty() || filled.last() != now.join(QLatin1Char('+')))
                filled << now.join(QLatin1Char('+'));
        });

        login(QStringLiteral("1234"));

        QCOMPARE(m_login->errorMessage(), std::nullopt);
        // The order matters because later requests build on earlier replies: the group 3 and the
        // person 7 in the paths come from the identification.
        QCOMPARE(m_station->requestLog(),
                 (QStringList{QStringLiteral("POST /autenticar/identificacao"),
                              QStringLiteral("GET /sistema/empresa"),
                              QStringLiteral("GET /sistema/grupousuario/3/permissoes"),
                              QStringLiteral("GET /pessoas/pessoa/7/contacorrente"),
                              QStringLiteral("GET /relatorios/configuracaorelatorio"),
                              QStringLiteral("GET /relatorios/configuracaorelatorio"),
                              QStringLiteral("GET /sistema/configuracao")}));
        // Both report requests have the same path, so the log above cannot tell them apart. The
        // Modulo query shows that orcamento is asked before notafiscal.
        const auto reports = office().requestsTo("GET", QStringLiteral("/relatorios/configuracaorelatorio"));
        QCOMPARE(reports[0].queryValues(QStringLiteral("Modulo")), QStringList{QStringLiteral("orcamento")});
        QCOMPARE(reports[1].queryValues(QStringLiteral("Modulo")), QStringList{QStringLiteral("notafiscal")});
        // Each step only adds a word to the one before. The start tab comes as its own last step,
        // after the configuration is already visible to listeners.
        QCOMPARE(filled, (QStringList{QStringLiteral("company"), QStringLiteral("company+permissions"),
                                      QStringLiteral("company+permissions+accounts"),
                                      QStringLiteral("company+permissions+accounts+configuration"),
                                      QStringLiteral("company+permissions+accounts+configuration+startTab")}));

        const GlobalNotifier &state = globalNotifier();
        QCOMPARE(VordaSession::person()->id, std::optional<qint64>(7));
        QCOMPARE(state.selectedCompany()->id, std::optional<qint64>(1));
        QCOMPARE(state.userPermissions()->size(), size_t(4));
        QCOMPARE(state.userAccounts()->size(), size_t(2));
        QVERIFY(!state.keyboardKeys().isEmpty());
        QCOMPARE(test::modulesText(), QStringLiteral("fastCash,table,card,ticket"));
        // 4 and 650 are the values set above. The quantity decimals were not changed by this test,
        // but 3 differs from the 2 set in init(), so they too were read from the configuration.
        QCOMPARE(state.casasDecimaisValor(), 4);
        QCOMPARE(state.casasDecimaisQuantidade(), 3);
        QCOMPARE(state.tempoEsperaPesquisaProduto(), 650);
        QCOMPARE(state.defaultStartTab(), 5);
        QVERIFY(state.balancaEtiquetaConfig().has_value());
        // Capture type, code start 3, identification start 9 and 3 decimals are the values set
        // above. The other four come from the office's unchanged configuration, which shows that
        // the label is put together from both.
        QVERIFY(*state.balancaEtiquetaConfig()
                == (BalancaEtiquetaConfig{.tamanhoTotal = 13, .prefixo = 2, .tipoCaptura = BalancaTipoCaptura::peso,
                                          .inicioCodigo = 3, .inicioIdentificacao = 9, .tamanhoIdentificacao = 5,
                                          .tamanhoCodigoProduto = 5, .casasDecimais = 3}));
        QVERIFY(stored(Keys::employeeId) == Json(7));
        QVERIFY(stored(Keys::employeeName) == Json("Mariana Souza Lima"));
        QVERIFY(stored(Keys::companyId) == Json(1));
        QVERIFY(stored(Keys::employeeIdAccountId) == Json(5)); // the account marked padrao
        QVERIFY(stored(Keys::defaultPrinter) == Json("Padrao Ledrano"));
        QVERIFY(stored(Keys::currentFastCashId).is_null());
        // With two companies allowed and none picked beforehand, the operator is asked once and
        // offered both.
        QCOMPARE(m_questions.size(), 1);
        QCOMPARE(m_questions.first().size(), size_t(2));
        QCOMPARE(m_homeOpened, 1);
        QVERIFY(!m_login->isLoading().value());
        QVERIFY(m_login->identificationController().text().isEmpty());
        // Everything after the sign-in itself went with the session's bearer token.
        for (const fakes::FakeRequest &request : office().requests().mid(1))
            QVERIFY(request.header("Authorization").startsWith("Bearer "));
    }

    // The station's own start screen wins over the back office's, and its own default
    // printer stays.
    void stationSettingsWin()
    {
        // Company 1's configuration gives start tab 5, as signInFillsTheStationInOrder() shows.
        // The 6 stored here has to win over it.
        test::waitFor(Memory1::write(Keys::tipoControlePedido, Json(6)));
        test::waitFor(Memory1::write(Keys::defaultPrinter, Json("Cozinha")));
        login(QStringLiteral("1234"));
        QCOMPARE(m_login->errorMessage(), std::nullopt);
        QCOMPARE(globalNotifier().defaultStartTab(), 6);
        QVERIFY(stored(Keys::defaultPrinter) == Json("Cozinha"));
    }

    // Report settings the back office cannot give do not stop a sign-in: that module has
    // none, the other is still read, and the default printer is still stored.
    void unreadableReportSettingsDoNotStopSignIn()
    {
        // The failure is scripted for the path, which both modules share. The expectations below
        // say how far it reaches: one debug message, for orcamento, and a second request that is
        // still sent.
        office().script("GET", QStringLiteral("/relatorios/configuracaorelatorio"),
                        {.reply = FakeReply::json(500, Json{{"message", "Falha nos relatórios"}})});
        // Also an expectation: Qt Test fails the test if an ignored message does not appear.
        QTest::ignoreMessage(QtDebugMsg, "[getReportConfigs]>> orcamento not have configurations");
        login(QStringLiteral("1234"));
        QCOMPARE(m_login->errorMessage(), std::nullopt);
        QCOMPARE(m_homeOpened, 1);
        const auto reports = office().requestsTo("GET", QStringLiteral("/relatorios/configuracaorelatorio"));
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports[1].queryValues(QStringLiteral("Modulo")), QStringList{QStringLiteral("notafiscal")});
        QVERIFY(stored(Keys::defaultPrinter) == Json("Padrao Ledrano"));
    }

    // With the program's own navigation: whatever routes were open, the home route is
    // the only one left.
    void homeIsTheOnlyRouteLeft()
    {
        // The window lives on the stack and owns the navigator, while the global key outlives
        // both. That is why the navigator is detached at the end of the test, before the window is
        // destroyed.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *nav = new NavigatorState(&window);
        layout->addWidget(nav);
        nav->setRouteTable({{QStringLiteral("/home/"), [] { return new QWidget; }},
                            {QStringLiteral("/initial/"), [] { return new QWidget; }},
                            {QStringLiteral("/login/"), [] { return new QWidget; }}});
        kGlobalKeyNavigator().attach(nav);
        window.resize(800, 600);
        window.show();
        // Two routes are opened so that there is something for the sign-in to remove. If it only
        // pushed the home route, the list below would hold three names.
        [[maybe_unused]] auto initial = nav->pushNamed(QStringLiteral("/initial/"));
        [[maybe_unused]] auto signIn = nav->pushNamed(QStringLiteral("/login/"));

        // The controller from init() has a home opener that only counts. A new one without an
        // opener falls back to the program's own navigation, which is what this test is about. It
        // is kept in m_login, so cleanup() deletes it too.
        delete m_login;
        m_login = new LoginController;
        m_login->setCompanyChooser([](std::vector<Empresa> companies) -> QCoro::Task<std::optional<Empresa>> {
            co_return std::optional<Empresa>(companies.front());
        });
        login(QStringLiteral("1234"));

        QCOMPARE(m_login->errorMessage(), std::nullopt);
        QStringList names;
        for (Route *route : nav->routes())
            names << route->name();
        QCOMPARE(names, QStringList{QStringLiteral("/home/")});
        kGlobalKeyNavigator().detach(nav);
    }

    // Every way an attempt can end early: the text shown, and the session signed out.
    void failures_data()
    {
        // One row is one scripted fault. A row with an empty path scripts nothing; its status and
        // body are then unused, and the attempt fails because of the identification, the allowed
        // companies, the preselected company or the closed question.
        QTest::addColumn<QString>("identification");
        QTest::addColumn<QString>("path");      // scripted route ("" for none)
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Json>("allowedCompanies"); // "empresasLiberadas"
        QTest::addColumn<std::optional<qint64>>("preselected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("settingsCopied"); // the configuration's first settings were written

        // A null list puts no limit on the companies, unlike the empty array of the "no company"
        // row, which allows none.
        const Json all;
        const std::optional<qint64> none;
        QTest::newRow("unknown identification") << "0000" << "" << 0 << QByteArray() << all << none
                                                << "Identificação inválida" << false;
        QTest::newRow("companies not a list") << "1234" << "/sistema/empresa" << 200
                                              << QByteArray(R"({"data": {"id": 1}})") << all << none
                                              << "Não foi possível carregar as empresas autorizadas." << false;
        QTest::newRow("no company") << "1234" << "" << 0 << QByteArray() << Json::array() << none
                                    << "Usuário sem empresa liberada para acesso." << false;
        // Json{1} is the array [1], not the number 1, so only company 1 is allowed while 2 is
        // preselected. The text names the company, taken from the record that failures() selects.
        QTest::newRow("preselected not allowed") << "1234" << "" << 0 << QByteArray() << Json{1}
                                                 << std::optional<qint64>(2)
                                                 << "A empresa Bella Vista Alimentos Ltda - Filial Pinheiros não "
                                                    "está liberada para este operador. Escolha outra empresa." << false;
        // Company 9 is selected with an empty name, so the text has to do without one.
        QTest::newRow("preselected without names") << "1234" << "" << 0 << QByteArray() << all
                                                   << std::optional<qint64>(9)
                                                   << "A empresa escolhida não está liberada para este operador. "
                                                      "Escolha outra empresa." << false;
        // failures() recognises this row by its name and empties m_answer, so the two names have
        // to stay the same.
        QTest::newRow("choice closed") << "1234" << "" << 0 << QByteArray() << all << none
                                       << "Seleção da empresa cancelada." << false;
        // A reply the station cannot read shows the general text; the detail is a debug line.
        QTest::newRow("company unreadable") << "1234" << "/sistema/empresa" << 200
                                            << QByteArray(R"({"data": [{"id": "um", "nomeFantasia": "Loja"}]})")
                                            << all << none << "Resposta de autenticação inválida." << false;
        QTest::newRow("permission unreadable") << "1234" << "/sistema/grupousuario/3/permissoes" << 200
                                               << QByteArray(R"({"data": [{"grupoUsuarioId": 3, "alterar": "sim"}]})")
                                               << all << none << "Resposta de autenticação inválida." << false;
        QTest::newRow("permissions not a list") << "1234" << "/sistema/grupousuario/3/permissoes" << 200
                                                << QByteArray(R"({"data": "nada"})") << all << none
                                                << "Não foi possível validar as permissões do operador." << false;
        // The message in the office's reply is shown to the operator word for word.
        QTest::newRow("accounts refused") << "1234" << "/pessoas/pessoa/7/contacorrente" << 500
                                          << QByteArray(R"({"message": "Falha ao ler as contas"})") << all << none
                                          << "Falha ao ler as contas" << false;
        // The reply is a valid list, but its only entry belongs to company 2 while company 1 was
        // chosen.
        QTest::newRow("no configuration") << "1234" << "/sistema/configuracao" << 200
                                          << QByteArray(R"({"data": [{"empresaId": 2}]})") << all << none
                                          << "Configuração da empresa selecionada não encontrada." << false;
        // LoginRepository reports this with the prefix "ignore-" in front of the text; the
        // controller shows it without the prefix.
        QTest::newRow("order control off") << "1234" << "/sistema/configuracao" << 200
                                           << QByteArray(R"({"data": [{"empresaId": 1, "habilitarControlePedido": false}]})")
                                           << all << none << "Controle de Pedidos não habilitado" << false;
        // Order control is on, so copying begins: the default client 1 is stored, then "sim" is
        // refused as a flag. The decimals "3" come after that point and are not stored. Hence
        // settingsCopied is true here and false in the other rows.
        QTest::newRow("configuration types wrong")
            << "1234" << "/sistema/configuracao" << 200
            << QByteArray(R"({"data": [{"empresaId": 1, "habilitarControlePedido": true, "vendaHabilitarMesa": "sim",
                "vendaHabilitarComanda": true, "vendaHabilitarFicha": false, "clientePadrao": {"id": 1},
                "casasDecimaisValor": "3", "casasDecimaisQuantidade": "3"}]})")
            << all << none << "Configuração inválida: \"vendaHabilitarMesa\" deveria ser verdadeiro ou falso, veio \"sim\""
            << true;
    }
    void failures()
    {
        QFETCH(QString, identification);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Json, allowedCompanies);
        QFETCH(std::optional<qint64>, preselected);
        QFETCH(QString, message);
        QFETCH(bool, settingsCopied);

        // Marks both settings with a text no configuration sends, so a setting that was left alone
        // can be told from one that was written, even with null.
        test::waitFor(Memory1::write(Keys::clientePadraoId, Json("antes")));
        test::waitFor(Memory1::write(Keys::casasDecimaisValor, Json("antes")));
        office().state()["backoffice"]["empresasLiberadas"] = allowedCompanies;
        if (!path.isEmpty()) {
            // The body goes out as raw bytes, so a reply can have a shape that the office would
            // not build itself.
            FakeReply reply;
            reply.status = status;
            reply.body = body;
            office().script("GET", path, {.reply = reply});
        }
        // Selected before the attempt, as if the operator had already picked a company. Company 9
        // is made up here, because fixtureCompany() aborts on an id that the office does not have.
        if (preselected) {
            globalNotifier().selectCompany(*preselected == 9 ? Empresa::fromJson(Json{{"id", 9}, {"nomeFantasia", ""}})
                                                             : fixtureCompany(office(), *preselected));
        }
        if (QByteArray(QTest::currentDataTag()) == "choice closed")
            m_answer = std::nullopt;

        // The two "unreadable" rows share this text but fail at different members, so only the
        // start of the debug line is matched.
        if (message == QStringLiteral("Resposta de autenticação inválida."))
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[doLogin\\]>> unreadable reply: type error at ")));
        login(identification);

        QCOMPARE(m_login->errorMessage().value_or(QStringLiteral("<none>")), message);
        verifySignedOut();
        QCOMPARE(m_homeOpened, 0);
        QVERIFY(!m_login->isLoading().value());
        // The typed text stays for another try.
        QCOMPARE(m_login->identificationController().text(), identification);
        // Signing out keeps the configuration's settings: those written before a type
        // failure stay, those after it were never written.
        QVERIFY(stored(Keys::clientePadraoId) == (settingsCopied ? Json(1) : Json("antes")));
        // Holds for each row, also the one that copies settings, because the decimals are written
        // after the module switches.
        QVERIFY(stored(Keys::casasDecimaisValor) == Json("antes"));
    }

    // The empty field is refused before any request, so the text comes from the station itself and
    // not from the office.
    void emptyIdentificationSendsNothing()
    {
        login(QString());
        QCOMPARE(m_login->errorMessage(), std::optional<QString>(QStringLiteral("Preencha o campo")));
        QVERIFY(office().requests().isEmpty());
    }

    // A sign-in elsewhere during the attempt: the attempt fails and leaves the newer
    // session alone. A reply in flight is dropped by the session layer; a wait without a
    // request is caught by the attempt's own check.
    void sessionMovedDuringTheAttempt_data()
    {
        QTest::addColumn<bool>("duringQuestion");
        QTest::addColumn<QString>("message");
        QTest::newRow("reply in flight") << false << "Sessão encerrada. Entre novamente.";
        QTest::newRow("during the company question") << true << "A sessão mudou. Entre novamente.";
    }
    void sessionMovedDuringTheAttempt()
    {
        QFETCH(bool, duringQuestion);
        QFETCH(QString, message);
        std::optional<Pessoa> other;
        if (duringQuestion) {
            // The other operator signs in while the question is open, and the question is then
            // answered normally. Only the changed session can make the attempt fail. Capturing by
            // reference works because the attempt is waited for before this function returns.
            m_login->setCompanyChooser([&other](std::vector<Empresa> companies) -> QCoro::Task<std::optional<Empresa>> {
                other = co_await VordaSession::signIn(QStringLiteral("9876"));
                co_return companies.front();
            });
        } else {
            // Holds back the list of companies for 300 ms, so that the second sign-in can finish
            // while the first attempt is still waiting for it.
            office().script("GET", QStringLiteral("/sistema/empresa"),
                            {.reply = FakeReply::data(office().state()["empresas"]),
                             .delay = std::chrono::milliseconds(300)});
        }
        m_login->identificationController().setText(QStringLiteral("1234"));
        auto attempt = m_login->doLogin(QStringLiteral("1234"));
        if (!duringQuestion) {
            // Waits until the request has really gone out. Without this, the second sign-in could
            // come before it, and no reply would be in flight.
            QTRY_COMPARE(office().requestsTo("GET", QStringLiteral("/sistema/empresa")).size(), 1);
            other = test::waitFor(VordaSession::signIn(QStringLiteral("9876")));
        }
        test::waitFor(std::move(attempt));

        QCOMPARE(m_login->errorMessage().value_or(QStringLiteral("<none>")), message);
        // Makes sure the second sign-in took place before its id is read below.
        QVERIFY(other);
        QVERIFY(VordaSession::token());
        QCOMPARE(VordaSession::person()->id, other->id);
        QCOMPARE(m_homeOpened, 0);
    }

    // A confirmation while an attempt runs starts nothing.
    void secondConfirmationIsIgnored()
    {
        // The slow refusal keeps the first attempt open long enough for a second call, and its
        // text shows afterwards which attempt set the error.
        office().script("POST", QStringLiteral("/autenticar/identificacao"),
                        {.reply = FakeReply::json(400, Json{{"error", "Lento"}}),
                         .delay = std::chrono::milliseconds(200)});
        m_login->identificationController().setText(QStringLiteral("1234"));
        auto first = m_login->doLogin(QStringLiteral("1234"));
        // Checked before the event loop has run again, so the flag has to be set before doLogin()
        // first waits. That is what lets the second call see it.
        QVERIFY(m_login->isLoading().value());
        test::waitFor(m_login->doLogin(QStringLiteral("1234")));
        test::waitFor(std::move(first));
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/autenticar/identificacao")).size(), 1);
        QCOMPARE(m_login->errorMessage(), std::optional<QString>(QStringLiteral("Lento")));
    }

    void companyChoice_data()
    {
        QTest::addColumn<Json>("allowedCompanies");
        QTest::addColumn<std::optional<qint64>>("preselected");
        QTest::addColumn<int>("questions");
        QTest::addColumn<qint64>("selected");
        // Json{2} is the array [2]: a single allowed company is taken without a question. Json()
        // in the rows below is null and allows both.
        QTest::newRow("one company, none picked") << Json{2} << std::optional<qint64>() << 0 << qint64(2);
        QTest::newRow("picked and allowed") << Json() << std::optional<qint64>(2) << 0 << qint64(2);
        // The one question is answered with m_answer, which init() sets to 1.
        QTest::newRow("several, none picked") << Json() << std::optional<qint64>() << 1 << qint64(1);
    }
    void companyChoice()
    {
        QFETCH(Json, allowedCompanies);
        QFETCH(std::optional<qint64>, preselected);
        QFETCH(int, questions);
        QFETCH(qint64, selected);
        office().state()["backoffice"]["empresasLiberadas"] = allowedCompanies;
        if (preselected) {
            // A stale record of the company: the authorised list's record replaces it.
            globalNotifier().selectCompany(Empresa::fromJson(Json{{"id", *preselected}, {"nomeFantasia", "antigo"}}));
        }
        login(QStringLiteral("1234"));
        QCOMPARE(m_login->errorMessage(), std::nullopt);
        QCOMPARE(m_questions.size(), questions);
        QCOMPARE(globalNotifier().selectedCompany()->id, std::optional<qint64>(selected));
        // The id alone would also match the stale record; the name shows that the record was
        // replaced.
        QVERIFY(globalNotifier().selectedCompany()->nomeFantasia != std::optional<QString>(QStringLiteral("antigo")));
        QVERIFY(stored(Keys::companyId) == Json(selected));
    }

    // Accounts: none marked as default takes the first; an operator without any writes none.
    void defaultAccount()
    {
        // With no account marked, the choice falls on the first in the list, 4. With the marks as
        // they were, signInFillsTheStationInOrder() gets 5.
        for (Json &link : office().state()["backoffice"]["contasCorrentes"]["7"])
            link["padrao"] = false;
        login(QStringLiteral("1234"));
        QVERIFY(stored(Keys::employeeIdAccountId) == Json(4));

        // The sign-in's own clearing removes the earlier operator's account.
        login(QStringLiteral("9876"));
        // The second operator has no accounts. Without the clearing, account 4 of the first one
        // would still be stored for him.
        QCOMPARE(m_login->errorMessage(), std::nullopt);
        QVERIFY(stored(Keys::employeeIdAccountId).is_null());
        QVERIFY(!globalNotifier().userAccounts());
    }

    // The screen went away during the attempt: it runs on but neither navigates nor
    // touches the loading flag.
    void disposedDuringTheAttempt()
    {
        // The delay makes sure that dispose() falls into the wait for the companies.
        office().script("GET", QStringLiteral("/sistema/empresa"),
                        {.reply = FakeReply::data(office().state()["empresas"]),
                         .delay = std::chrono::milliseconds(200)});
        m_login->identificationController().setText(QStringLiteral("1234"));
        auto attempt = m_login->doLogin(QStringLiteral("1234"));
        m_login->dispose();
        test::waitFor(std::move(attempt));
        QCOMPARE(m_homeOpened, 0);
        // The sign-in itself still counts: only the screen is gone, so the session stays open.
        QVERIFY(VordaSession::token());
        // The deletion may need a turn of the event loop, so the check is repeated until m_login
        // reads as null.
        QTRY_VERIFY(!m_login);
    }
};

// Starts a full QApplication, which the widgets in homeIsTheOnlyRouteLeft() need. The .moc file is
// included because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestLoginController)
#include "tst_login_controller.moc"
