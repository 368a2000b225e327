#pragma once

#include "app/core/http/http_client.h"
#include "app/core/http/http_interceptor.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorda {

// Request extras the interceptor keeps on each request of the main client.
inline const QString kSessionEpochExtra = QStringLiteral("vordaSessionEpoch");
inline const QString kPermissionTokensExtra = QStringLiteral("vordaPermissionTokens");
inline const QString kPermissionAttemptsExtra = QStringLiteral("vordaPermissionAttempts");
inline const QString kPermissionCodesExtra = QStringLiteral("vordaPermissionCodes");

// The session interceptor of the main HTTP client:
// - refuses a request without a live session (no token, an expired token, a request
//   stamped under an older epoch, or a run authorised under an older epoch) with the
//   session-ended failure, before it reaches the network;
// - adds the bearer token and stamps the request with the epoch it was first sent under;
// - attaches the supervisor tokens of the request's authorised run to write requests;
// - replaces a reply or failure of a request whose session has since ended with the
//   session-ended failure;
// - answers the back office's permission challenge (401 with "codigoPermissao") by asking
//   a supervisor and sending the request again, at most 3 times and never twice for one
//   code. Requests under "/sistema/permissao/" are never challenged.
// Nothing here is logged: headers, tokens and bodies are secrets.
class VordaApiInterceptor : public HttpInterceptor {
public:
    // Asks a supervisor for the code (with the back office's description and complement)
    // and validates him; the supervisor's token, or none when the prompt was cancelled.
    // Failures are "show-" texts.
    using AuthorizationRequester = std::function<QCoro::Task<std::optional<QString>>(
        QString code, std::optional<QString> description, std::optional<QString> complement)>;

    // The station's authoriser (AccessRepository::requestServerAuthorization), used by
    // interceptors made without one of their own.
    static void setDefaultAuthorizationRequester(AuthorizationRequester requester);

    static constexpr int kMaxPermissionAttempts = 3;
    static const QString kSessionEndedText; // "Sessão encerrada. Entre novamente."

    explicit VordaApiInterceptor(AuthorizationRequester requestServerAuthorization = {});

    QCoro::Task<HttpRequestStep> onRequest(HttpRequest request, HttpClient client) override;
    QCoro::Task<HttpOutcomeStep> onResponse(HttpReply reply, HttpClient client) override;
    QCoro::Task<HttpOutcomeStep> onError(HttpFailure failure, HttpClient client) override;

    // Puts the tokens (repeats removed) on a write request: the query key "Tokens" once per
    // token, and "tokens" in a JSON object body, followed by the tokens the body listed
    // already. Reads (GET, HEAD) are left alone. Running it twice changes nothing more.
    static void attachTokens(HttpRequest &request, const QStringList &tokens);

    // The failure that stands for a request whose session has ended.
    static HttpFailure sessionEnded(const HttpRequest &request);
    // The request still belongs to the current session: same epoch and same token.
    static bool passesSessionCheck(const HttpRequest &request);

private:
    AuthorizationRequester m_requestServerAuthorization;
};

} // namespace vorda
