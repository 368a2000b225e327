/*
 * Ties each request to the session it started in and answers permission challenges. onRequest
 * stamps the epoch, adds the bearer and supervisor tokens, and refuses when the session is not
 * live. onResponse and onError check the stamp and the bearer again, so a late outcome of an ended
 * session becomes a cancel failure. On a 401 that names a permission code, onError awaits the
 * requester and sends the request again with the granted token; the attempts and codes kept in the
 * extras bound that cycle.
 */
#include "app/core/session/vorda_api_interceptor.h"

#include "app/core/session/run_context.h"
#include "app/core/session/vorda_session.h"
#include "records/json_record.h"
#include "records/json_text.h"

#include <exception>

namespace vorda {

const QString VordaApiInterceptor::kSessionEndedText = QStringLiteral("Sessão encerrada. Entre novamente.");

namespace {

// Empty until set, and an empty requester means that no challenge is taken up.
VordaApiInterceptor::AuthorizationRequester &defaultRequester()
{
    static VordaApiInterceptor::AuthorizationRequester requester;
    return requester;
}

// Keeps the first of each value in its order: A, B, A gives A, B.
QStringList withoutRepeats(const QStringList &values)
{
    QStringList unique;
    for (const QString &value : values) {
        if (!unique.contains(value))
            unique.append(value);
    }
    return unique;
}

// Used both to set the header and to check it later, so the two compare byte for byte.
QByteArray bearerOf(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// A missing reply and a body that does not parse both give JSON null, in which textOf finds
// nothing.
records::Json replyJson(const HttpFailure &failure)
{
    if (!failure.reply())
        return nullptr;
    return records::tryParseJson(failure.reply()->body).value_or(records::Json());
}

// The text under `key`, else under `fallback`, of a JSON object.
std::optional<QString> textOf(const records::Json &object, const char *key, const char *fallback)
{
    if (!object.is_object())
        return std::nullopt;
    // The first name with a non-null value decides. A number under the first name gives no text,
    // even when the second name holds one.
    for (const char *name : {key, fallback}) {
        const auto it = object.find(name);
        if (it != object.end() && !it->is_null())
            return it->is_string() ? std::optional<QString>(records::toQString(it->get<std::string>()))
                                   : std::nullopt;
    }
    return std::nullopt;
}

QString itemText(const records::Json &item)
{
    if (item.is_string())
        return records::toQString(item.get<std::string>());
    return records::toQString(records::jsonText(item));
}

} // namespace

// Looked up at each error, so it also reaches interceptors built earlier without a requester of
// their own.
void VordaApiInterceptor::setDefaultAuthorizationRequester(AuthorizationRequester requester)
{
    defaultRequester() = std::move(requester);
}

VordaApiInterceptor::VordaApiInterceptor(AuthorizationRequester requestServerAuthorization)
    : m_requestServerAuthorization(std::move(requestServerAuthorization))
{
}

HttpFailure VordaApiInterceptor::sessionEnded(const HttpRequest &request)
{
    return HttpFailure(HttpFailureKind::cancel, request, std::nullopt, kSessionEndedText);
}

bool VordaApiInterceptor::passesSessionCheck(const HttpRequest &request)
{
    // Three things must hold: a token exists, the stamped epoch is the current one, and the
    // request carried the current token. The last catches a token replaced within the same epoch.
    const std::optional<QString> &token = VordaSession::token();
    if (!token)
        return false;
    const QVariant stamp = request.extras.value(kSessionEpochExtra);
    if (!stamp.isValid() || stamp.toLongLong() != VordaSession::epoch())
        return false;
    return request.header("Authorization") == bearerOf(*token);
}

void VordaApiInterceptor::attachTokens(HttpRequest &request, const QStringList &tokens)
{
    const QStringList unique = withoutRepeats(tokens);
    if (unique.isEmpty())
        return;
    // Tokens never ride on reads.
    if (request.method == HttpMethod::get || request.method == HttpMethod::head)
        return;

    // The query gets only the tokens passed in; those already in the body are merged into the body
    // alone.
    request.setQueryValues(QStringLiteral("Tokens"), unique);

    if (request.body.isEmpty())
        return;
    // A body that is not a JSON object is left untouched.
    records::Json body = records::tryParseJson(request.body).value_or(records::Json());
    if (!body.is_object())
        return;
    // The capitalised list is read only when the lower-case key is absent, and is then erased so
    // one spelling remains. With T1 and T2 passed in, a body holding "Tokens": [T2, T3] ends with
    // "tokens": [T1, T2, T3].
    records::Json existing;
    if (body.contains("tokens"))
        existing = body["tokens"];
    else if (body.contains("Tokens"))
        existing = body["Tokens"];
    body.erase("Tokens");
    QStringList merged = unique;
    if (existing.is_array()) {
        for (const records::Json &item : existing)
            merged.append(itemText(item));
    }
    records::Json list = records::Json::array();
    for (const QString &token : withoutRepeats(merged))
        list.push_back(records::toStdString(token));
    body["tokens"] = std::move(list);
    request.body = records::jsonBytes(body);
}

QCoro::Task<HttpRequestStep> VordaApiInterceptor::onRequest(HttpRequest request, HttpClient)
{
    const qint64 current = VordaSession::epoch();
    // An existing stamp is kept: a re-sent request still belongs to the session it began in and is
    // refused if that one has ended.
    if (!request.extras.contains(kSessionEpochExtra))
        request.extras.insert(kSessionEpochExtra, current);

    const std::optional<RunContext> context = RunContext::readFrom(request.extras);
    const std::optional<QString> &token = VordaSession::token();
    // A run authorised under an earlier epoch is refused too, even when the request itself was
    // stamped just now.
    const bool live = token && !VordaSession::tokenExpired(*token)
        && request.extras.value(kSessionEpochExtra).toLongLong() == current
        && (!context || !context->permissionSession || *context->permissionSession == current);
    if (!live)
        co_return HttpRequestStep::refuse(sessionEnded(request));

    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", bearerOf(*token));

    QStringList tokens = request.extras.value(kPermissionTokensExtra).toStringList();
    if (context)
        tokens += context->permissionTokens;
    tokens = withoutRepeats(tokens);
    // Stored back so that onError can add a granted token to the full list. A re-send passes here
    // again, and removing repeats keeps the run's tokens from piling up.
    request.extras.insert(kPermissionTokensExtra, tokens);
    attachTokens(request, tokens);
    co_return HttpRequestStep::next(std::move(request));
}

QCoro::Task<HttpOutcomeStep> VordaApiInterceptor::onResponse(HttpReply reply, HttpClient)
{
    if (!passesSessionCheck(reply.request))
        co_return HttpOutcomeStep::next(sessionEnded(reply.request));
    co_return HttpOutcomeStep::next(std::move(reply));
}

QCoro::Task<HttpOutcomeStep> VordaApiInterceptor::onError(HttpFailure failure, HttpClient client)
{
    if (!passesSessionCheck(failure.request()))
        co_return HttpOutcomeStep::next(sessionEnded(failure.request()));

    const records::Json body = replyJson(failure);
    const std::optional<QString> code = textOf(body, "codigoPermissao", "CodigoPermissao");
    const int attempts = failure.request().extras.value(kPermissionAttemptsExtra).toInt();
    const QStringList answered = failure.request().extras.value(kPermissionCodesExtra).toStringList();
    // Held as a copy, so replacing the default during the wait below leaves this one intact.
    const AuthorizationRequester requester =
        m_requestServerAuthorization ? m_requestServerAuthorization : defaultRequester();
    // A code already answered is not asked again: a 401 for A, then one for B, asks twice, but a
    // second 401 for A passes on as a failure. Calls under the permission path are left out, so
    // asking for permission cannot itself start a challenge.
    const bool challenge = failure.status() == 401 && code && !code->isEmpty()
        && attempts < kMaxPermissionAttempts && !answered.contains(*code)
        && !failure.request().path.contains(QLatin1String("/sistema/permissao/")) && requester;
    if (!challenge)
        co_return HttpOutcomeStep::next(std::move(failure));

    const std::optional<QString> description = textOf(body, "descricao", "Descricao");
    const std::optional<QString> complement = textOf(body, "complemento", "Complemento");

    std::optional<QString> granted;
    // Keeps an exception from either the requester or the re-send, so that one block at the end
    // turns both into a step.
    std::exception_ptr problem;
    try {
        granted = co_await requester(*code, description, complement);
    } catch (...) {
        problem = std::current_exception();
    }
    if (!problem) {
        // The session is checked again because it may have ended while the requester was awaited;
        // the first failure then goes on unchanged, as it does when nothing was granted.
        if (!granted || granted->isEmpty() || !passesSessionCheck(failure.request()))
            co_return HttpOutcomeStep::next(std::move(failure));

        HttpRequest again = failure.request();
        const QStringList oldTokens = again.extras.value(kPermissionTokensExtra).toStringList();
        QStringList tokens = oldTokens;
        tokens.append(*granted);
        again.extras.insert(kPermissionTokensExtra, tokens);
        // These extras travel with the re-send, so a further challenge on it sees the raised count
        // and the answered code.
        again.extras.insert(kPermissionAttemptsExtra, attempts + 1);
        again.extras.insert(kPermissionCodesExtra, QStringList(answered) << *code);
        attachTokens(again, tokens);
        try {
            HttpReply reply = co_await client.send(std::move(again));
            co_return HttpOutcomeStep::answer(std::move(reply));
        } catch (...) {
            problem = std::current_exception();
        }
    }

    // The re-send went through every interceptor already: its failure ends the call as it
    // is. Anything else (the authoriser's "show-" texts) travels as a client failure whose
    // cause is that text.
    try {
        std::rethrow_exception(problem);
    } catch (const HttpFailure &resent) {
        // An HttpFailure thrown by the requester takes this way as well.
        co_return HttpOutcomeStep::refuse(resent);
    } catch (const std::exception &other) {
        co_return HttpOutcomeStep::refuse(HttpFailure(HttpFailureKind::unknown, failure.request(),
                                                      std::nullopt, QString::fromUtf8(other.what())));
    } catch (...) {
        co_return HttpOutcomeStep::refuse(HttpFailure(HttpFailureKind::unknown, failure.request(),
                                                      std::nullopt, QStringLiteral("unknown failure")));
    }
}

} // namespace vorda
