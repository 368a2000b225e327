/*
 * Decides whether a guarded operation may run and with which supervisor tokens. authorize()
 * refreshes the operator's rights, looks up the routine's code and, when the own right does not
 * suffice, has requestServerAuthorization() ask a supervisor and trade the answer for a token at
 * the back office. The outcome is a RunContext that the action carries along. The session epoch is
 * noted before waits and compared afterwards, so an answer obtained under one session is not used
 * under another. The prompt and the asker live in process-wide slots filled through the install
 * and set methods.
 */
#include "app/data/access/access_repository.h"

#include "app/core/access/text_failure.h"
#include "app/core/http/http_client.h"
#include "app/core/services/service_registry.h"
#include "app/core/session/vorda_api_interceptor.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/utils/debug_log.h"
#include "app/data/access/login_repository.h"
#include "records/json_text.h"

namespace vorda {

using records::Json;

namespace {

const QString kSessionChangedRepeat = QStringLiteral("show-A sessão mudou. Repita a operação.");

// Returns a reference to a function-local static, so the setter can assign through it and the slot
// exists from its first use.
AccessRepository::Asker &installedAsker()
{
    static AccessRepository::Asker asker;
    return asker;
}

SupervisorPrompt &installedPrompt()
{
    static SupervisorPrompt prompt;
    return prompt;
}

// Gives none for a value that is not an object, a missing member or a member of another type, so
// callers can pass unchecked reply data.
std::optional<QString> textMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return records::toQString(it->get<std::string>());
}

} // namespace

QCoro::Task<void> AccessRepository::permissionWrapper(
    std::function<QCoro::Task<void>(bool, RunContext)> action, std::optional<QString> description,
    QString code, RunContext outer)
{
    // Adapts the two-argument action to the one-argument form runAuthorized() takes. The lambda is
    // no coroutine itself: it hands back the action's own task.
    std::function<QCoro::Task<void>(RunContext)> guarded =
        [action = std::move(action)](RunContext run) -> QCoro::Task<void> {
        return action(false, std::move(run));
    };
    // The bool result, false after a cancelled prompt, is dropped here, so the caller cannot tell
    // a cancelled run from a finished one.
    co_await runAuthorized<void>(std::move(guarded), std::move(description), std::move(code),
                                 std::move(outer));
}

QCoro::Task<std::optional<RunContext>> AccessRepository::authorize(RunContext outer,
                                                                   std::optional<QString> description,
                                                                   QString code)
{
    // A run opened under an earlier session may not continue in the present one: with
    // permissionSession 4 and epoch 5 the operation fails. An outer context without a session
    // skips this test.
    if (outer.permissionSession && *outer.permissionSession != VordaSession::epoch())
        throw TextFailure(kSessionChangedRepeat);
    // The outer context is returned whole, with its tokens and codes, without a refresh or a
    // prompt.
    if (outer.authorizedPermissions.contains(code))
        co_return std::optional<RunContext>(std::move(outer));

    // Taken before the first wait, because both the refresh and the prompt can last long enough
    // for the operator to change.
    const qint64 epoch = VordaSession::epoch();
    co_await refreshPermissions();

    std::optional<QString> token;
    const std::optional<GrupoUsuarioPermissao> permission = currentUserPermissions(code);
    // The right suffices alone only if liberar is true and confirmar is not. A missing liberar
    // counts as false, and so does a missing confirmar: true with none passes, true with true asks
    // a supervisor, and no entry for the code asks as well.
    const bool ownRight = permission && permission->liberar.value_or(false)
        && !permission->confirmar.value_or(false);
    if (!ownRight) {
        token = co_await requestServerAuthorization(code, description, std::nullopt, std::nullopt, outer);
        if (!token)
            co_return std::nullopt;
    }
    // Compared again after the prompt, so that a token obtained for the earlier session does not
    // enter a new run.
    if (VordaSession::epoch() != epoch)
        throw TextFailure(kSessionChangedRepeat);

    RunContext run;
    // Earlier tokens are kept and a new one goes to the end: an outer run with one token that
    // needs a supervisor here goes on with two. With the operator's own right the list stays as it
    // was.
    run.permissionTokens = outer.permissionTokens;
    if (token)
        run.permissionTokens.append(*token);
    run.authorizedPermissions = outer.authorizedPermissions;
    run.authorizedPermissions.insert(code);
    // Ties the run to this session; the check at the top of this method reads it when the run is
    // passed in as outer.
    run.permissionSession = epoch;
    co_return run;
}

QCoro::Task<std::optional<QString>> AccessRepository::requestServerAuthorization(
    QString code, std::optional<QString> description, std::optional<QString> complement,
    std::optional<QString> informedPassword, std::optional<RunContext> context)
{
    if (code.isEmpty())
        throw TextFailure(QStringLiteral("show-Rotina de permissão inválida."));
    const qint64 epoch = VordaSession::epoch();
    const std::optional<AuthorizationAnswer> answer =
        co_await askAuthorization(description.value_or(code), std::move(informedPassword));
    if (!answer)
        co_return std::nullopt;
    // The prompt may have stayed open across a change of session, so this comes before the
    // identification is sent.
    VordaSession::requireCurrent(epoch);

    Json body = Json::object();
    body["identificacao"] = records::toStdString(answer->identification);
    body["objeto"] = records::toStdString(code);
    // Falls back from complement to description to code. authorize() passes no complement, so a
    // description of "Faturar venda" is sent as the complement too.
    body["complemento"] = records::toStdString(complement.value_or(description.value_or(code)));
    body["motivo"] = records::toStdString(answer->reason);

    HttpRequest request{.method = HttpMethod::post,
                        .path = QStringLiteral("/sistema/permissao/validarIdentificacao"),
                        .body = records::jsonBytes(body)};
    if (context)
        context->writeTo(request.extras);

    HttpReply reply;
    try {
        const std::shared_ptr<HttpClient> client = ServiceRegistry::instance().get<HttpClient>();
        reply = co_await client->send(std::move(request));
    } catch (const HttpFailure &failure) {
        // What went wrong is told by the status alone: the body and the identification
        // stay out of every text.
        if (failure.status() == 429)
            throw TextFailure(QStringLiteral("show-Muitas tentativas. Aguarde um minuto e tente novamente."));
        throw TextFailure(QStringLiteral("show-Não foi possível liberar a rotina. Verifique a "
                                         "identificação e a permissão do autorizador."));
    }

    // A body that does not parse becomes a null value, and so does a missing data member. Both
    // then end in the failure for a missing token, not in a parsing error.
    const Json parsed = records::tryParseJson(reply.body).value_or(Json());
    const Json data = parsed.is_object() ? parsed.value("data", Json()) : Json();
    const std::optional<QString> token = textMember(data, "token");
    if (!token || token->isEmpty())
        throw TextFailure(QStringLiteral("show-A liberação não retornou um token válido."));
    co_return token;
}

std::optional<GrupoUsuarioPermissao> AccessRepository::currentUserPermissions(const QString &code)
{
    const auto &permissions = globalNotifier().userPermissions();
    if (!permissions)
        return std::nullopt;
    for (const GrupoUsuarioPermissao &permission : *permissions) {
        if (permission.objeto == code)
            return permission;
    }
    return std::nullopt;
}

QCoro::Task<void> AccessRepository::refreshPermissions()
{
    const qint64 epoch = VordaSession::epoch();
    const std::optional<Pessoa> person = VordaSession::person();
    if (!person)
        throw TextFailure(QStringLiteral("show-Sessão encerrada. Entre novamente."));

    // All reads and checks come before the first write, so a failure at any of them leaves the
    // session's person and the global rights untouched.
    const Pessoa fresh = co_await LoginRepository::completeEmployee(*person);
    // Each flag must be present with the right value: a missing inativo does not count as active,
    // and a missing group id counts as 0 and fails.
    const bool active = fresh.inativo == std::optional<bool>(false)
        && fresh.funcionario == std::optional<bool>(true) && fresh.grupoUsuarioId.value_or(0) > 0;
    if (!active)
        throw TextFailure(QStringLiteral("show-Funcionário sem acesso ativo."));

    std::vector<GrupoUsuarioPermissao> permissions = co_await LoginRepository::getEmployeePermissions(fresh);
    const std::vector<Empresa> companies = co_await LoginRepository::getCompanies();
    if (VordaSession::epoch() != epoch)
        throw TextFailure(kSessionChangedRepeat);
    if (fresh.usuario != person->usuario)
        throw TextFailure(QStringLiteral("show-O cadastro do operador mudou. Entre novamente."));

    // With no company selected, or one without an id, selectedId is none, no company matches and
    // the refresh fails.
    const std::optional<Empresa> &selected = globalNotifier().selectedCompany();
    const std::optional<qint64> selectedId = selected ? selected->id : std::nullopt;
    bool companyStands = false;
    for (const Empresa &company : companies)
        companyStands = companyStands || (selectedId && company.id == selectedId);
    if (!companyStands)
        throw TextFailure(QStringLiteral("show-O acesso à empresa foi revogado. Entre novamente."));

    VordaSession::setPerson(fresh);
    globalNotifier().updateUserPermissions(std::move(permissions));
}

QCoro::Task<std::optional<AuthorizationAnswer>> AccessRepository::askAuthorization(
    QString subtitle, std::optional<QString> informedPassword)
{
    // The callable is copied out of its slot, so replacing the asker while its prompt is still
    // open does not destroy the one in use.
    if (const Asker asker = installedAsker())
        co_return co_await asker(std::move(subtitle), std::move(informedPassword));
    if (const SupervisorPrompt prompt = installedPrompt())
        co_return co_await prompt(std::move(subtitle), std::move(informedPassword));
    debugLog(QStringLiteral("AccessRepository"), QStringLiteral("no supervisor prompt installed"));
    co_return std::nullopt;
}

void AccessRepository::installPrompt(SupervisorPrompt prompt)
{
    installedPrompt() = std::move(prompt);
}

void AccessRepository::setAsker(Asker asker)
{
    installedAsker() = std::move(asker);
}

void AccessRepository::installServerAuthorizer()
{
    // Only three arguments are handed on, so this path has no pre-filled identification and no run
    // context.
    VordaApiInterceptor::setDefaultAuthorizationRequester(
        [](QString code, std::optional<QString> description,
           std::optional<QString> complement) -> QCoro::Task<std::optional<QString>> {
            return requestServerAuthorization(std::move(code), std::move(description),
                                              std::move(complement));
        });
}

} // namespace vorda
