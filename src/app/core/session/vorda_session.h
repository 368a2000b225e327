#pragma once

#include "app/core/state/value_notifier.h"
#include "records/pessoa.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vorda {

// The time limits of the sign-in call.
struct SignInTimeouts {
    std::chrono::milliseconds connect{std::chrono::seconds(10)};
    std::chrono::milliseconds receive{std::chrono::seconds(20)};
};

// The operator's session: the bearer token the back office issued at sign-in, the signed-in
// person, and the session epoch, which goes up by 1 at every sign-in and every clear and
// never down. Work that must not outlive a session captures the epoch before it waits and
// checks it after:
//
//   const qint64 epoch = VordaSession::epoch();
//   auto sale = co_await SaleRepository::load(id);
//   VordaSession::requireCurrent(epoch);   // "show-A sessão mudou. Entre novamente."
class VordaSession {
public:
    static const std::optional<QString> &token();
    static const std::optional<Pessoa> &person();
    // An authorised run replaces the person with the record it re-read.
    static void setPerson(Pessoa person);

    // The epoch notifier ("changed"): listeners hear every move of the epoch.
    static ValueNotifier<qint64> &changed();
    static qint64 epoch() { return changed().value(); }

    // Signs the operator in with the identification (a secret: never logged). Ends the
    // current session first; fails with "show-" texts.
    static QCoro::Task<Pessoa> signIn(QString identificacao, SignInTimeouts timeouts = {});

    // Ends the session: token and person go, the epoch moves, the registered resets run
    // and the global state is emptied, all at once; then the session's stored keys are
    // removed.
    static QCoro::Task<void> clear();

    // Session-scoped state of the layers above (caches, sale notifiers) registers how to
    // empty it when it is created, so the session never needs to know it. clear() runs the
    // resets after the epoch has moved and before the global state is emptied, lowest
    // order first, equal orders in registration order; SessionResetOrder
    // (app/data/session/session_reset_order.h) holds the station's order.
    static void registerReset(int order, std::function<void()> reset);

    // Fails with "show-A sessão mudou. Entre novamente." once the epoch has moved.
    static void requireCurrent(qint64 epoch);
    // The id of the company selected in the global state; fails with
    // "show-Selecione uma empresa autorizada para operar." when none is selected or its
    // id is absent or not above 0.
    static qint64 requireCompanyId();

    // True when the JWT's expiry ("exp") has passed, or it cannot be read as a JWT.
    static bool tokenExpired(const QString &token);
    // The clock tokenExpired reads, in seconds since 1970 (tests move it); an empty
    // function puts the system clock back.
    static void setClock(std::function<qint64()> secondsSinceEpoch);

private:
    static void clearNow();
};

} // namespace vorda
