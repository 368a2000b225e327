/*
 * Tests how an action runs under a permission code. The access layer first reads the operator, his
 * group's rights and the companies again from the fake back office; if his own right does not
 * suffice, it asks for a supervisor and has the answer validated in exchange for a token. The
 * action then receives a RunContext with the codes, tokens and session epoch, and requests sent
 * with that context put the tokens on their writes. init() gives each test a new signed-in station
 * and a scripted supervisor, and the tests compare the request log, the prompts shown and the
 * failure texts.
 */
#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/data/access/access_repository.h"
#include "support/prompt_answers.h"
#include "support/signed_in_station.h"

#include <QTest>

#include <mutex>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::Json;

namespace {

// Every debug line written while a test runs.
QStringList &debugLines()
{
    static QStringList lines;
    return lines;
}

// qInstallMessageHandler() takes a plain function pointer, which cannot capture, so the lines go
// into the static list behind debugLines(). That list outlives a test and has to be cleared before
// use.
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    debugLines().append(message);
}

// Runs the task to its end and turns the outcome into one string to compare. A TextFailure gives
// its text unchanged, an ErrorMap gets the prefix "map:" so that it cannot pass for a TextFailure
// with the same words, and success gives "<no failure>". An exception of another type goes on to
// the caller.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    } catch (const ErrorMap &map) {
        return QStringLiteral("map:") + map.messageText();
    }
    return QStringLiteral("<no failure>");
}

// A write of the sale kind: the route echoes nothing; the test reads the request log.
QCoro::Task<QString> sendSale(std::optional<RunContext> context)
{
    KRequestOptions<Json> options;
    options.body = Json{{"valor", 10}};
    // With std::nullopt the write belongs to no run, which is how tokensOnlyOnTheRunsWrites()
    // sends its outside request.
    options.context = std::move(context);
    co_await EndPoint(QStringLiteral("/vendas/teste")).post<Json>(std::move(options));
    co_return QString::fromLatin1("ok");
}

// Gives an empty list when the body is not an object or has no "tokens", so a write without tokens
// can be checked with isEmpty() instead of failing on a missing key.
QStringList bodyTokens(const FakeRequest &request)
{
    QStringList tokens;
    const Json body = request.json();
    if (body.is_object() && body.contains("tokens")) {
        for (const Json &token : body["tokens"])
            tokens << QString::fromStdString(token.get<std::string>());
    }
    return tokens;
}

} // namespace

class TestAccessRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // An optional, so that init() can build a new one for each test and cleanup() can end it
    // before the station goes.
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Stays empty when the supervisor was not asked, cancelled, or was stopped before the answer
    // was sent; several tests use this to show that no identification left the station.
    QList<FakeRequest> validations()
    {
        return office().requestsTo("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"));
    }

private Q_SLOTS:
    void initTestCase() { AccessRepository::installServerAuthorizer(); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("cliente pediu desconto")});
        // The write and the read share one path, so a test that compares their tokens sees a
        // difference of method only.
        office().addRoute("POST", QStringLiteral("/vendas/teste"),
                          [](const FakeRequest &) { return FakeReply::data(Json::object()); });
        office().addRoute("GET", QStringLiteral("/vendas/teste"),
                          [](const FakeRequest &) { return FakeReply::data(Json::array()); });
        // Also selects company 1 and clears the request log, so a test's log starts with the first
        // request of its own run.
        m_station->signIn(QStringLiteral("1234"));
        // Emptied so that rights found later can only come from a run's refresh. ownRight() and
        // refreshFailures() both depend on this.
        globalNotifier().updateUserPermissions({});
    }
    void cleanup()
    {
        m_prompt.reset();
        m_station.reset();
    }

    // Whether the operator's own right suffices, by the group's entry for the code.
    void ownRight_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("asks");
        // No prompt is expected only where liberar is given without confirmar, and a missing
        // confirmar counts as false. A code without an entry is treated like one that is not
        // granted.
        QTest::newRow("liberar, confirmar false") << "FATVENDA" << false;
        QTest::newRow("liberar, confirmar absent") << "ESTACIONARVENDAPDV" << false;
        QTest::newRow("liberar and confirmar") << "CANCITEMVENDA" << true;
        QTest::newRow("not liberar") << "LIBDESCONTOVENDA" << true;
        QTest::newRow("no entry") << "RETOMARVENDAPDV" << true;
    }
    void ownRight()
    {
        QFETCH(QString, code);
        QFETCH(bool, asks);
        // Taken before the run, to check that the context is bound to the session in which the run
        // started.
        const qint64 epoch = VordaSession::epoch();
        std::optional<RunContext> seen;
        const auto result = test::waitFor(AccessRepository::runAuthorized<int>(
            [&seen](RunContext run) -> QCoro::Task<int> {
                seen = run;
                co_return 42;
            },
            std::nullopt, code));

        // The optional separates an action that ran, here with 42, from a cancelled prompt, which
        // gives std::nullopt.
        QCOMPARE(result, std::optional<int>(42));
        QVERIFY(seen);
        QCOMPARE(seen->authorizedPermissions, QSet<QString>{code});
        QCOMPARE(seen->permissionSession, std::optional<qint64>(epoch));
        // The refresh always comes first.
        const QStringList log = m_station->requestLog();
        // The order is fixed: first the person, then the rights of his group, then the companies.
        // mid(0, 3) leaves out what follows when a supervisor is asked.
        QCOMPARE(log.mid(0, 3), (QStringList{QStringLiteral("GET /pessoas/pessoa/7"),
                                             QStringLiteral("GET /sistema/grupousuario/3/permissoes"),
                                             QStringLiteral("GET /sistema/empresa")}));
        // init() emptied the rights, so these four entries were stored by the refresh, also in the
        // rows where the operator's own right does not suffice.
        QCOMPARE(globalNotifier().userPermissions()->size(), size_t(4));
        if (!asks) {
            QVERIFY(m_prompt->asked.isEmpty());
            QVERIFY(seen->permissionTokens.isEmpty());
            // Just the three refresh requests: with his own right the operator needs no validation
            // and the run carries no token.
            QCOMPARE(log.size(), 3);
            return;
        }
        // Without a description the prompt shows the code, and the code is the complement.
        QCOMPARE(m_prompt->asked, QStringList{code});
        QCOMPARE(validations().size(), 1);
        const Json body = validations().first().json();
        QVERIFY(body == (Json{{"identificacao", "9876"}, {"objeto", code.toStdString()},
                              {"complemento", code.toStdString()}, {"motivo", "cliente pediu desconto"}}));
        QVERIFY(validations().first().header("Authorization").startsWith("Bearer "));
        // The fake office builds a token from the code and a running number, so the first one for
        // CANCITEMVENDA is "lib-CANCITEMVENDA-1".
        QCOMPARE(seen->permissionTokens, QStringList{QStringLiteral("lib-") + code + QStringLiteral("-1")});
    }

    // A description is the prompt's subtitle and the complement.
    void descriptionIsSubtitleAndComplement()
    {
        // With a void action the result is a bool, true when the action ran.
        const bool ran = test::waitFor(AccessRepository::runAuthorized<void>(
            [](RunContext) -> QCoro::Task<void> { co_return; }, QStringLiteral("Desconto de 15%"),
            QStringLiteral("LIBDESCONTOVENDA")));
        QVERIFY(ran);
        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Desconto de 15%")});
        QVERIFY(validations().first().json()["complemento"] == Json("Desconto de 15%"));
    }

    void cancelledPromptRunsNothing()
    {
        // An empty answer stands for a prompt closed without an identification. The run then ends
        // with std::nullopt and no exception, so callers have to check the result.
        m_prompt->answer = std::nullopt;
        bool ran = false;
        const auto result = test::waitFor(AccessRepository::runAuthorized<int>(
            [&ran](RunContext) -> QCoro::Task<int> {
                ran = true;
                co_return 1;
            },
            std::nullopt, QStringLiteral("CANCITEMVENDA")));
        QCOMPARE(result, std::nullopt);
        QVERIFY(!ran);
        QVERIFY(validations().isEmpty());
    }

    // The flag-taking form: the action gets false inside the run; a cancelled prompt is
    // silent and runs nothing.
    void permissionWrapper_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("runs");
        QTest::newRow("own right") << "FATVENDA" << false << true;
        QTest::newRow("supervisor agrees") << "CANCITEMVENDA" << false << true;
        QTest::newRow("supervisor cancels") << "CANCITEMVENDA" << true << false;
    }
    void permissionWrapper()
    {
        QFETCH(QString, code);
        QFETCH(bool, cancel);
        QFETCH(bool, runs);
        if (cancel)
            m_prompt->answer = std::nullopt;
        // Three states are needed: unset means the action never ran, while false is the value it
        // is expected to receive. A plain bool could not tell these apart.
        std::optional<bool> flag;
        std::optional<RunContext> seen;
        test::waitFor(AccessRepository::permissionWrapper(
            [&flag, &seen](bool given, RunContext run) -> QCoro::Task<void> {
                flag = given;
                seen = run;
                co_return;
            },
            std::nullopt, code));
        QCOMPARE(flag.has_value(), runs);
        if (!runs)
            return;
        QCOMPARE(*flag, false);
        QVERIFY(seen->authorizedPermissions.contains(code));
    }

    // The back office's answers to the validation.
    void validationRefused_data()
    {
        QTest::addColumn<QString>("identification");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        const QString refused = QStringLiteral("show-Não foi possível liberar a rotina. Verifique a "
                                               "identificação e a permissão do autorizador.");
        // Status 0 means that no reply is scripted and the fake office judges the identification
        // itself. Both rows expect the same text, so the operator cannot tell an unknown
        // identification from one without the right.
        QTest::newRow("supervisor without the right") << "1234" << 0 << QByteArray() << refused;
        QTest::newRow("unknown identification") << "5555" << 0 << QByteArray() << refused;
        // The expected text is the station's own; the "Aguarde" from the reply's body does not
        // appear in it.
        QTest::newRow("too many attempts") << "9876" << 429 << QByteArray(R"({"message": "Aguarde"})")
                                           << "show-Muitas tentativas. Aguarde um minuto e tente novamente.";
        // A reply with status 200 is still a failure when it brings no usable token, whether the
        // token is empty or, as in the next row, "data" is a string and not an object.
        QTest::newRow("empty token") << "9876" << 200 << QByteArray(R"({"data": {"token": ""}})")
                                     << "show-A liberação não retornou um token válido.";
        QTest::newRow("no data object") << "9876" << 200 << QByteArray(R"({"data": "lib"})")
                                        << "show-A liberação não retornou um token válido.";
    }
    void validationRefused()
    {
        QFETCH(QString, identification);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        m_prompt->answer = AuthorizationAnswer{identification, QStringLiteral("troca de mesa")};
        if (status != 0) {
            FakeReply reply;
            reply.status = status;
            reply.body = body;
            office().script("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"), {.reply = reply});
        }
        bool ran = false;
        QCOMPARE(failureOf(AccessRepository::runAuthorized<int>(
                     [&ran](RunContext) -> QCoro::Task<int> {
                         ran = true;
                         co_return 1;
                     },
                     std::nullopt, QStringLiteral("RETOMARVENDAPDV"))),
                 failure);
        // A refused validation must stop the run before the action starts, not merely report an
        // error afterwards.
        QVERIFY(!ran);
    }

    // Inside a run, the same code is not asked again; another code is, and keeps the
    // outer token.
    void nestedRuns()
    {
        QStringList innerTokens;
        QStringList deeperTokens;
        bool keepsOuterCode = false;
        const auto result = test::waitFor(AccessRepository::runAuthorized<int>(
            [&](RunContext outer) -> QCoro::Task<int> {
                std::function<QCoro::Task<int>(RunContext)> sameCode = [&](RunContext inner) -> QCoro::Task<int> {
                    innerTokens = inner.permissionTokens;
                    co_return 1;
                };
                std::function<QCoro::Task<int>(RunContext)> otherCode = [&](RunContext inner) -> QCoro::Task<int> {
                    deeperTokens = inner.permissionTokens;
                    keepsOuterCode = inner.authorizedPermissions.contains(QStringLiteral("CANCITEMVENDA"));
                    co_return 2;
                };
                // Passing outer is what makes this a nested call. Without it the call would count
                // as a new run, and CANCITEMVENDA would be asked a second time.
                const auto same = co_await AccessRepository::runAuthorized<int>(
                    std::move(sameCode), std::nullopt, QStringLiteral("CANCITEMVENDA"), outer);
                const auto other = co_await AccessRepository::runAuthorized<int>(
                    std::move(otherCode), std::nullopt, QStringLiteral("LIBDESCONTOVENDA"), outer);
                // The two inner actions give 1 and 2, and a cancelled one would add 0, so the 3
                // checked below proves that both ran.
                co_return same.value_or(0) + other.value_or(0);
            },
            std::nullopt, QStringLiteral("CANCITEMVENDA")));
        QCOMPARE(result, std::optional<int>(3));
        QVERIFY(keepsOuterCode);
        QCOMPARE(m_prompt->asked, (QStringList{QStringLiteral("CANCITEMVENDA"), QStringLiteral("LIBDESCONTOVENDA")}));
        QCOMPARE(innerTokens, QStringList{QStringLiteral("lib-CANCITEMVENDA-1")});
        // The outer token comes first and the new one is appended. It ends in 2 because the fake
        // office's number goes on across codes.
        QCOMPARE(deeperTokens, (QStringList{QStringLiteral("lib-CANCITEMVENDA-1"), QStringLiteral("lib-LIBDESCONTOVENDA-2")}));
        // The inner run of the same code refreshed nothing: two refreshes in all.
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/pessoas/pessoa/7")).size(), 2);
    }

    // The run's tokens ride on its writes only; a read in the run and a write outside it,
    // sent while the run waits, carry none.
    void tokensOnlyOnTheRunsWrites()
    {
        // The 200 ms keep the run's write unanswered while the outside write and the read are
        // sent, so the requests really overlap.
        office().script("POST", QStringLiteral("/vendas/teste"),
                        {.reply = FakeReply::data(Json::object()), .delay = std::chrono::milliseconds(200)});
        // Declared outside the action because the task has to outlive the run; it is awaited only
        // after the run has ended.
        std::optional<QCoro::Task<QString>> outside;
        const auto result = test::waitFor(AccessRepository::runAuthorized<QString>(
            [&outside](RunContext run) -> QCoro::Task<QString> {
                // A QCoro task starts when it is created, so this write is under way before the
                // outside one. That order is why writes[0] is the run's write below.
                auto inside = sendSale(run);
                // Meanwhile other work of the station, outside the run.
                outside.emplace(sendSale(std::nullopt));
                KRequestOptions<Json> read;
                // The read gets the same context as the write, so the missing tokens checked below
                // are due to its method and not to a missing run.
                read.context = run;
                co_await EndPoint(QStringLiteral("/vendas/teste")).get<Json>(std::move(read));
                co_return co_await std::move(inside);
            },
            std::nullopt, QStringLiteral("CANCITEMVENDA")));
        QCOMPARE(result, std::optional<QString>(QStringLiteral("ok")));
        QVERIFY(outside);
        QCOMPARE(test::waitFor(std::move(*outside)), QStringLiteral("ok"));

        const auto writes = office().requestsTo("POST", QStringLiteral("/vendas/teste"));
        QCOMPARE(writes.size(), 2);
        const QStringList expected{QStringLiteral("lib-CANCITEMVENDA-1")};
        // A write carries its tokens twice, as "Tokens" query values and as "tokens" in the JSON
        // body.
        QCOMPARE(writes[0].queryValues(QStringLiteral("Tokens")), expected);
        QCOMPARE(bodyTokens(writes[0]), expected);
        QVERIFY(writes[1].queryValues(QStringLiteral("Tokens")).isEmpty());
        QVERIFY(bodyTokens(writes[1]).isEmpty());
        const auto reads = office().requestsTo("GET", QStringLiteral("/vendas/teste"));
        QCOMPARE(reads.size(), 1);
        QVERIFY(reads[0].queryValues(QStringLiteral("Tokens")).isEmpty());
    }

    // The back office's own challenge: the supervisor is asked with its description, the
    // request goes again with the token, and the caller gets the second reply.
    void challengeAnsweredAndResent()
    {
        office().addRoute("POST", QStringLiteral("/vendas/desconto"), [](const FakeRequest &request) {
            // The route refuses until a token arrives in the query, so the first request gets the
            // 401 challenge and the resent one gets the data.
            if (request.queryValues(QStringLiteral("Tokens")).isEmpty())
                return FakeReply::json(401, Json{{"codigoPermissao", "LIBDESCONTOVENDA"},
                                                 {"descricao", "Desconto acima do limite"},
                                                 {"complemento", "Venda 12"}});
            return FakeReply::data(Json{{"aplicado", true}});
        });
        // Sent without a context: the challenge is answered inside the request itself, with no
        // runAuthorized() around it.
        const auto reply = test::waitFor(EndPoint(QStringLiteral("/vendas/desconto"))
                                             .post<Json>({.body = Json{{"percentual", 15}}, .ignoreResponse = false}));
        // The caller sees only the second reply. Its single data object comes back as a list of
        // one element.
        QVERIFY(reply && reply->size() == 1 && (reply->front() == Json{{"aplicado", true}}));
        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Desconto acima do limite")});
        // Here the complement differs from the prompt's text: the supervisor reads the
        // description, while the validation gets the challenge's own "Venda 12".
        QVERIFY(validations().first().json()["complemento"] == Json("Venda 12"));
        const auto sent = office().requestsTo("POST", QStringLiteral("/vendas/desconto"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].queryValues(QStringLiteral("Tokens")), QStringList{QStringLiteral("lib-LIBDESCONTOVENDA-1")});
    }

    // The refresh before a run: the operator must still be who he was, active, and allowed
    // the selected company; a failed refresh changes nothing.
    void refreshFailures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("failure");
        // The first column is a keyword that refreshFailures() turns into a change of the fake
        // office's data, or for "sessao" into the end of the session.
        QTest::newRow("inactive") << "inativo true" << "show-Funcionário sem acesso ativo.";
        // A missing "inativo" does not count as active: the record must say so itself, or the
        // operator is refused.
        QTest::newRow("inactive absent") << "inativo" << "show-Funcionário sem acesso ativo.";
        QTest::newRow("not staff") << "funcionario" << "show-Funcionário sem acesso ativo.";
        QTest::newRow("no group") << "grupo" << "show-Funcionário sem acesso ativo.";
        QTest::newRow("user renamed") << "usuario" << "show-O cadastro do operador mudou. Entre novamente.";
        QTest::newRow("company revoked") << "empresa" << "show-O acesso à empresa foi revogado. Entre novamente.";
        QTest::newRow("signed out") << "sessao" << "show-Sessão encerrada. Entre novamente.";
    }
    void refreshFailures()
    {
        QFETCH(QString, change);
        QFETCH(QString, failure);
        // A reference into the office's live state. The edits come after the sign-in, so the
        // session still holds the old record and only the refresh can notice the change.
        Json &person = office().state()["pessoas"][0];
        if (change == QStringLiteral("inativo true"))
            person["inativo"] = true;
        else if (change == QStringLiteral("inativo"))
            person.erase("inativo");
        else if (change == QStringLiteral("funcionario"))
            person["funcionario"] = false;
        else if (change == QStringLiteral("grupo"))
            person["grupoUsuarioId"] = 0;
        else if (change == QStringLiteral("usuario"))
            person["usuario"] = "mariana.souza";
        else if (change == QStringLiteral("empresa"))
            office().state()["backoffice"]["empresasLiberadas"] = Json{2};
        else
            test::waitFor(VordaSession::clear());
        // Taken after the change, so it is empty in the "signed out" row and the comparison of the
        // two records is skipped there.
        const std::optional<Pessoa> before = VordaSession::person();

        bool ran = false;
        QCOMPARE(failureOf(AccessRepository::runAuthorized<int>(
                     [&ran](RunContext) -> QCoro::Task<int> {
                         ran = true;
                         co_return 1;
                     },
                     std::nullopt, QStringLiteral("FATVENDA"))),
                 failure);
        QVERIFY(!ran);
        // FATVENDA is within the operator's own right, and a failed refresh must not fall back to
        // asking a supervisor either.
        QVERIFY(m_prompt->asked.isEmpty());
        // A failed refresh neither ends the session nor starts one; the operator stays signed in
        // with the record he had.
        QCOMPARE(VordaSession::person().has_value(), before.has_value());
        if (before)
            QCOMPARE(VordaSession::person()->email, before->email); // not the re-read record
        // Still as empty as init() left them. value_or() covers the case in which there is no list
        // at all.
        QVERIFY(globalNotifier().userPermissions().value_or(std::vector<GrupoUsuarioPermissao>{}).empty());
    }

    // A sign-in while the supervisor is asked ends the run.
    void sessionChangedWhileAsking()
    {
        // Signs another person in while the prompt is open, so the answer arrives in a session
        // other than the one that started the run.
        m_prompt->whileAsking = []() -> QCoro::Task<void> {
            co_await VordaSession::signIn(QStringLiteral("9876"));
        };
        QCOMPARE(failureOf(AccessRepository::runAuthorized<int>(
                     [](RunContext) -> QCoro::Task<int> { co_return 1; }, std::nullopt,
                     QStringLiteral("CANCITEMVENDA"))),
                 QStringLiteral("show-A sessão mudou. Entre novamente."));
        // The session is checked before the answer is sent, so the supervisor's identification is
        // not posted under the new sign-in.
        QVERIFY(validations().isEmpty());
    }

    // A run authorised under an ended session cannot go on.
    void runOfAnEndedSession()
    {
        // A context made by hand that already holds the requested code. Its epoch is one behind,
        // so if the session is at 5 the context says 4, and that alone must stop a nested call
        // which would otherwise need no prompt.
        RunContext old;
        old.authorizedPermissions = {QStringLiteral("FATVENDA")};
        old.permissionSession = VordaSession::epoch() - 1;
        QCOMPARE(failureOf(AccessRepository::runAuthorized<int>(
                     [](RunContext) -> QCoro::Task<int> { co_return 1; }, std::nullopt,
                     QStringLiteral("FATVENDA"), old)),
                 QStringLiteral("show-A sessão mudou. Repita a operação."));
    }

    void emptyCodeIsRefused()
    {
        // The empty code is refused before the prompt opens, so no supervisor is asked for a
        // permission that has no name.
        QCOMPARE(failureOf(AccessRepository::requestServerAuthorization(QString())),
                 QStringLiteral("show-Rotina de permissão inválida."));
        QVERIFY(m_prompt->asked.isEmpty());
    }

    // Neither the supervisor's identification, the reason, the tokens nor the bearer token
    // reach a debug line, also when the validation fails.
    void noSecretInDebugLines()
    {
        // A reason that occurs nowhere else, so finding it in a line can only mean that the answer
        // was logged.
        m_prompt->answer = AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("motivo-sigiloso")};
        debugLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        // Three paths are logged: a run that succeeds, a validation refused with 400, and a sale
        // that fails with 500 after its token was issued. Error paths matter here because they
        // tend to log the request or the reply.
        test::waitFor(AccessRepository::runAuthorized<QString>(
            [](RunContext run) { return sendSale(run); }, std::nullopt, QStringLiteral("CANCITEMVENDA")));
        FakeReply refused;
        refused.status = 400;
        refused.body = R"({"message": "Identificação inválida"})";
        office().script("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"), {.reply = refused});
        // The returned text is ignored; only the debug lines written on the way count.
        failureOf(AccessRepository::requestServerAuthorization(QStringLiteral("FATVENDA")));
        office().script("POST", QStringLiteral("/vendas/teste"),
                        {.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        failureOf(AccessRepository::runAuthorized<QString>(
            [](RunContext run) { return sendSale(run); }, std::nullopt, QStringLiteral("LIBDESCONTOVENDA")));
        // Put back before the first check, because a failed check returns at once and would leave
        // the capture installed for the tests that follow.
        qInstallMessageHandler(previous);

        // Without this check an empty list would let the loop below pass without having looked at
        // a single line.
        QVERIFY(!debugLines().isEmpty());
        const QString bearer = *VordaSession::token();
        for (const QString &line : debugLines()) {
            QVERIFY2(!line.contains(QStringLiteral("9876")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("motivo-sigiloso")), qPrintable(line));
            // The tokens of the fake office start with "lib-", so the prefix finds them whatever
            // their code and number.
            QVERIFY2(!line.contains(QStringLiteral("lib-")), qPrintable(line));
            QVERIFY2(!line.contains(bearer), qPrintable(line));
        }
    }
};

// A QCoreApplication is enough: the prompts are answered by code and no widget is created, while
// the network and the coroutines still need an event loop.
QTEST_GUILESS_MAIN(TestAccessRepository)
#include "tst_access_repository.moc"
