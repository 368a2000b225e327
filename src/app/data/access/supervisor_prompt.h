#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vorda {

// What the supervisor typed in the "Autorizar operação" prompt: the identification as
// typed (a secret: never logged or shown) and the reason, trimmed.
struct AuthorizationAnswer {
    QString identification;
    QString reason;
};

// How a guarded operation asks a supervisor: the subtitle (the operation's description,
// or its routine code) and the identification to pre-fill; none when cancelled. The
// station's prompt is a dialog above this layer, installed once at start-up
// (AccessRepository::installPrompt).
using SupervisorPrompt = std::function<QCoro::Task<std::optional<AuthorizationAnswer>>(
    QString subtitle, std::optional<QString> informedPassword)>;

} // namespace vorda
