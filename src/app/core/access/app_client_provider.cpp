/*
 * Sends a request to the back office and hands its caller the value under "data" in the JSON
 * reply. The public operations are coroutines that copy the client chosen by the path, build a
 * request, await the reply and unwrap it where its content is wanted. post and put share write,
 * while get and del have their own bodies. A failure along the way is caught, logged once with its
 * path and rethrown as the same exception, so callers still see its type. Replies quoted in
 * failure texts pass through the redaction helpers first when they parse as JSON.
 */
#include "app/core/access/app_client_provider.h"

#include "app/core/access/text_failure.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/in_background.h"
#include "app/core/utils/launch_task.h"
#include "records/json_text.h"

namespace vorda {

namespace {

const QString kTag = QStringLiteral("AppClient");
// Replies from this size on are parsed away from the UI thread.
constexpr qsizetype kParsedAwayBytes = 256 * 1024;

// Keys whose values are secrets; a reply body quoted in a failure text hides them.
bool isSecretKey(const std::string &key)
{
    // Compared exactly, case included, which is why "token" and "Token" are both listed; a new
    // spelling needs its own entry.
    static const char *const secrets[] = {"accessToken", "refreshToken", "token", "Token",
                                          "tokens", "Tokens", "identificacao", "senha"};
    for (const char *secret : secrets) {
        if (key == secret)
            return true;
    }
    return false;
}

// Changes the value in place. Whatever sits under a secret key is replaced whole, even an object
// or array, and the walk goes no deeper there: {"data":[{"id":1,"token":"x"}]} becomes
// {"data":[{"id":1,"token":"***"}]}.
void redactSecrets(records::Json &value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (isSecretKey(it.key()))
                it.value() = "***";
            else
                redactSecrets(it.value());
        }
    } else if (value.is_array()) {
        for (records::Json &item : value)
            redactSecrets(item);
    }
}

// A reply body as a failure text quotes it, secrets hidden. A body that is no JSON we can
// read is quoted as it came, cut short: a failure text is read by people and goes into the
// log.
QString bodyText(const QByteArray &body)
{
    constexpr qsizetype kQuotedLength = 2000;
    std::optional<records::Json> parsed = records::tryParseJson(body);
    if (!parsed) {
        QString text = QString::fromUtf8(body.left(kQuotedLength));
        // The limit counts bytes, not characters: a body of 2000 bytes is quoted in full, one of
        // 2500 ends in "… (2500 bytes)".
        if (body.size() > kQuotedLength)
            text += QStringLiteral("… (%1 bytes)").arg(body.size());
        return text;
    }
    redactSecrets(*parsed);
    return records::toQString(records::jsonText(*parsed));
}

QByteArray bodyBytes(const std::optional<records::Json> &body)
{
    return body ? records::jsonBytes(*body) : QByteArray();
}

void logFailure(const QString &path, std::exception_ptr failure)
{
    debugLog(kTag, path + QLatin1Char('\n') + describeException(failure));
}

} // namespace

// Returns a reference to a member; the coroutines below copy it, so what they hold across a
// suspension lives in their own frame.
const HttpClient &AppClientProvider::clientFor(const QString &path) const
{
    return isFullAddress(path) ? m_bare : m_main;
}

HttpRequest AppClientProvider::makeRequest(HttpMethod method, const QString &path,
                                           const std::optional<RunContext> &context) const
{
    HttpRequest request;
    request.method = method;
    request.path = path;
    if (context)
        context->writeTo(request.extras);
    return request;
}

// Static and free of shared state, which lets get run it on a pool thread. The body is parsed
// again for the failure text, but only on the failing path.
records::Json AppClientProvider::_exportObjectData(const QByteArray &body)
{
    std::optional<records::Json> parsed = records::tryParseJson(body);
    if (parsed && parsed->is_object()) {
        // Presence is what counts: {"data": null} yields a JSON null, while {} or a top-level
        // array fails.
        const auto it = parsed->find("data");
        if (it != parsed->end())
            return std::move(*it);
    }
    throw TextFailure(QStringLiteral("[_exportObjectData] >> cant export ") + bodyText(body));
}

QCoro::Task<records::Json> AppClientProvider::get(QString path, std::optional<RunContext> context,
                                                  std::optional<HttpCancelToken> cancel) const
{
    const HttpClient client = clientFor(path);
    std::exception_ptr failure;
    try {
        HttpRequest request = makeRequest(HttpMethod::get, path, context);
        if (cancel)
            request.cancel = *cancel;
        const HttpReply reply = co_await client.send(std::move(request));
        if (reply.status != 200) {
            const QString text = QStringLiteral("invalid status ") + QString::number(reply.status);
            debugLog(kTag, text);
            throw TextFailure(text);
        }
        if (reply.body.size() >= kParsedAwayBytes) {
            // A long list (a busy table's items) is parsed on the thread pool: the screen
            // keeps painting meanwhile instead of waiting for thousands of records.
            const QByteArray body = reply.body;
            // The lambda holds its own copy of the bytes. Awaiting inside the try brings a parse
            // failure to the same catch as one from the direct call below.
            co_return co_await inBackground([body] { return _exportObjectData(body); });
        }
        co_return _exportObjectData(reply.body);
    } catch (...) {
        // Kept so that logging and rethrowing happen after the handler has ended; the pointer
        // keeps the exception alive until then.
        failure = std::current_exception();
    }
    logFailure(path, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<records::Json>> AppClientProvider::write(
    HttpMethod method, QString path, std::optional<records::Json> body, bool ignoreResponse,
    std::optional<RunContext> context) const
{
    const HttpClient client = clientFor(path);
    std::exception_ptr failure;
    try {
        HttpRequest request = makeRequest(method, path, context);
        request.body = bodyBytes(body);
        // Without a body the request carries empty bytes and no content type. An optional holding
        // a JSON null still counts as a body.
        if (body)
            request.setHeader("Content-Type", "application/json");
        const HttpReply reply = co_await client.send(std::move(request));
        // Leaves before parsing, so a reply without "data" is no failure here. Otherwise, unlike
        // in get, a 201 with "data" succeeds, and parsing stays on this thread whatever the size.
        if (ignoreResponse)
            co_return std::nullopt;
        co_return _exportObjectData(reply.body);
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(path, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<records::Json>> AppClientProvider::post(
    QString path, std::optional<records::Json> body, bool ignoreResponse,
    std::optional<RunContext> context) const
{
    // Not a coroutine itself: it hands back write's task, with the arguments moved into write's
    // frame.
    return write(HttpMethod::post, std::move(path), std::move(body), ignoreResponse,
                 std::move(context));
}

QCoro::Task<std::optional<records::Json>> AppClientProvider::put(
    QString path, std::optional<records::Json> body, bool ignoreResponse,
    std::optional<RunContext> context) const
{
    return write(HttpMethod::put, std::move(path), std::move(body), ignoreResponse,
                 std::move(context));
}

QCoro::Task<void> AppClientProvider::del(QString path, std::optional<RunContext> context) const
{
    const HttpClient client = clientFor(path);
    std::exception_ptr failure;
    try {
        HttpRequest request = makeRequest(HttpMethod::del, path, context);
        // The reply is dropped unread, so only an exception makes a delete fail.
        co_await client.send(std::move(request));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(path, failure);
    std::rethrow_exception(failure);
}

} // namespace vorda
