#pragma once

#include "app/core/session/run_context.h"
#include "app/data/access/supervisor_prompt.h"
#include "records/grupo_usuario_permissao.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

namespace vorda {

// Guarded operations: whether the operator's own group right suffices for a routine, and
// when it does not, a supervisor's authorisation validated by the back office.
//
// The authorised run is explicit: the action receives the run's RunContext and hands it to
// every request it makes (KRequestOptions::context, AppClientProvider's context). Write
// requests carrying it get the run's supervisor tokens; nothing outside the run does.
//
//   std::function<QCoro::Task<Orcamento>(RunContext)> bill = [sale](RunContext run) {
//       return SaleRepository::bill(sale, run);
//   };
//   std::optional<Orcamento> billed = co_await AccessRepository::runAuthorized<Orcamento>(
//       std::move(bill), QStringLiteral("Faturar venda"), QStringLiteral("FATVENDA"));
//   if (!billed)
//       throw TextFailure(QStringLiteral("ignore-Operação cancelada"));
//
// A nested guarded operation passes the run it is in as `outer`: a code already
// authorised there runs at once; another code refreshes, may ask again, and keeps the
// outer tokens and codes.
class AccessRepository {
public:
    // Asks a supervisor (subtitle, identification to pre-fill); none when cancelled.
    using Asker = SupervisorPrompt;

    // The result of runAuthorized: the action's result, or none when the supervisor prompt
    // was cancelled and the action did not run. For a void action: whether it ran.
    template <typename T>
    using RunResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    template <typename T>
    static QCoro::Task<RunResult<T>> runAuthorized(std::function<QCoro::Task<T>(RunContext)> action,
                                                   std::optional<QString> description, QString code,
                                                   RunContext outer = {})
    {
        std::optional<RunContext> run = co_await authorize(std::move(outer), std::move(description),
                                                           std::move(code));
        if constexpr (std::is_void_v<T>) {
            if (!run)
                co_return false;
            co_await action(std::move(*run));
            co_return true;
        } else {
            if (!run)
                co_return std::nullopt;
            co_return std::optional<T>(co_await action(std::move(*run)));
        }
    }

    // runAuthorized for an action without result that takes a flag (always false here);
    // a cancelled prompt is silent.
    static QCoro::Task<void> permissionWrapper(std::function<QCoro::Task<void>(bool, RunContext)> action,
                                               std::optional<QString> description, QString code,
                                               RunContext outer = {});

    // The run context an action guarded by `code` runs in, or none when the supervisor
    // prompt was cancelled. Refreshes the operator first (refreshPermissions), unless an
    // enclosing run already authorised the code. Fails with "show-" texts.
    static QCoro::Task<std::optional<RunContext>> authorize(RunContext outer,
                                                            std::optional<QString> description,
                                                            QString code);

    // Asks a supervisor and validates his identification with the back office
    // (POST "/sistema/permissao/validarIdentificacao", whose body is never logged). Gives
    // the supervisor's token, or none when the prompt was cancelled. `context` is the run
    // the validation is asked from, if any. Fails with "show-" texts.
    static QCoro::Task<std::optional<QString>> requestServerAuthorization(
        QString code, std::optional<QString> description = {}, std::optional<QString> complement = {},
        std::optional<QString> informedPassword = {}, std::optional<RunContext> context = {});

    // The operator's right for the routine (exact code), or none.
    static std::optional<GrupoUsuarioPermissao> currentUserPermissions(const QString &code);

    // Re-reads the operator, his group's rights and his companies, and checks that the
    // session still stands; then replaces the session's person and the global rights.
    static QCoro::Task<void> refreshPermissions();

    // Asks through the test's asker when one is set, else through the installed prompt;
    // none (as if cancelled) when neither is there.
    static QCoro::Task<std::optional<AuthorizationAnswer>> askAuthorization(
        QString subtitle, std::optional<QString> informedPassword);
    // The station's prompt (the "Autorizar operação" dialog), installed once at start-up.
    static void installPrompt(SupervisorPrompt prompt);
    // Replaces the prompt (tests); an empty asker restores the installed prompt.
    static void setAsker(Asker asker);

    // Makes requestServerAuthorization the session interceptor's answer to the back
    // office's permission challenges. The program calls it once at start-up.
    static void installServerAuthorizer();
};

} // namespace vorda
