/*
 * Turns an HttpRequest into one curl transfer and the result into an HttpReply or HttpFailure.
 * send() passes the request through the interceptors, hands it to transfer(), then passes the
 * outcome through the same interceptors before it returns or throws. transfer() builds the
 * address, lets configure() fill the easy handle, starts it on the shared driver and suspends
 * until it is done; the cancel callback has to be removed before the transfer is freed. Running
 * calls hold the Shared object too, so the driver stays while they need it.
 */
#include "app/core/http/http_client.h"

#include "app/core/http/curl_multi_driver.h"

#include <QUrl>

#include <cstring>
#include <variant>

namespace vorda {

using http_detail::CurlMultiDriver;
using http_detail::CurlTransfer;

struct HttpClient::Shared {
    HttpClientOptions options;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors;
    std::shared_ptr<CurlMultiDriver> driver;
};

// Carries a failure as a value instead of an exception, because co_await is not allowed inside a
// catch handler and send() has to await onError.
struct HttpClient::Outcome {
    std::variant<HttpReply, HttpFailure> value;
};

namespace {

std::shared_ptr<CurlMultiDriver> makeDriver()
{
    // The last owner may let go of it from inside one of its own queued calls: delete it
    // from the event loop, after stopping curl at once.
    return std::shared_ptr<CurlMultiDriver>(new CurlMultiDriver, [](CurlMultiDriver *driver) {
        driver->shutdown();
        driver->deleteLater();
    });
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Percent-encodes blanks, controls and non-ASCII characters of a path. An escape ("%26")
// stays, so a path whose query values the caller encoded goes as it is; a "%" that starts
// no escape is encoded. (QUrl::toPercentEncoding always encodes "%", so the path is
// encoded between the escapes.)
QByteArray encodePath(const QString &path)
{
    static const QByteArray kept = QByteArrayLiteral("/:@!$&'()*+,;=?#[]");
    // Each piece after the first followed a "%" that split() removed, so the loop puts one back.
    // "a%20b%zz" gives "a", "20b" and "zz": "20" is an escape and keeps its "%", while "zz" gets
    // "%25", so the result is "a%20b%25zz". A trailing "%" leaves an empty piece, too short for an
    // escape, and also becomes "%25".
    const QStringList pieces = path.split(QLatin1Char('%'));
    QByteArray encoded = QUrl::toPercentEncoding(pieces.front(), kept);
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        const bool escape = piece.size() >= 2 && isHexDigit(piece.at(0)) && isHexDigit(piece.at(1));
        encoded += escape ? QByteArrayLiteral("%") : QByteArrayLiteral("%25");
        encoded += QUrl::toPercentEncoding(piece, kept);
    }
    return encoded;
}

// NUL counts as well: curl takes a header line as a C string, which would end there.
bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// Prefers curl's message for this transfer to the general text of its code. The system's error
// text follows in brackets unless the message already contains it; an osErrno of 0 adds nothing.
QString transportText(const CurlTransfer &transfer, long osErrno)
{
    QString text = QString::fromUtf8(transfer.errorBuffer).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(transfer.code));
    if (osErrno != 0) {
        const QString os = QString::fromLocal8Bit(std::strerror(int(osErrno)));
        if (!text.contains(os, Qt::CaseInsensitive))
            text += QStringLiteral(" (") + os + QLatin1Char(')');
    }
    return text;
}

// The choice matters to callers: HttpFailure::isUncertain() is true for connectionError but not
// for badCertificate or unknown. CURLE_OPERATION_TIMEDOUT is not listed because transfer() handles
// it first, one code covering several kinds of time-out.
HttpFailureKind kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpFailureKind::badCertificate;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_INTERFACE_FAILED:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
        return HttpFailureKind::connectionError;
    default:
        return HttpFailureKind::unknown;
    }
}

QByteArray buildUrl(const HttpClientOptions &options, const HttpRequest &request)
{
    QByteArray url;
    if (isFullAddress(request.path)) {
        url = encodePath(request.path);
    } else {
        url = encodePath(options.baseUrl);
        while (url.endsWith('/'))
            url.chop(1);
        if (!request.path.startsWith(QLatin1Char('/')))
            url += '/';
        url += encodePath(request.path);
    }
    if (!request.query.isEmpty()) {
        // A path that already has "?a=1" is continued with "&", so both queries are sent.
        url += url.contains('?') ? '&' : '?';
        url += encodeQuery(request.query);
    }
    return url;
}

// Sets up the easy handle for `request`; an error text when the request cannot go out.
QString configure(CurlTransfer &transfer, const HttpClientOptions &options,
                  const HttpRequest &request, const QByteArray &url)
{
    CURL *easy = transfer.easy();
    transfer.url = url;
    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

    long connectMs = 0;
    if (options.connectTimeout) {
        // curl reads 0 as its own default limit, not as "at once", so a zero or negative setting
        // becomes 1 ms.
        connectMs = long(std::max<qint64>(1, options.connectTimeout->count()));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    }
    if (options.receiveTimeout) {
        // Our own clock starts once the connection is up; curl's limit over the whole
        // transfer only backs it up.
        const long receiveMs = long(std::max<qint64>(1, options.receiveTimeout->count()));
        transfer.receiveLimit = std::chrono::milliseconds(receiveMs);
        // With the default options this is 10000 + 45000 + 1000 = 56000 ms; the extra second
        // leaves our own clock room to fire first.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, connectMs + receiveMs + 1000);
    }

    // POST, PUT and PATCH set a body even when it is empty. Without that, a POST would make curl
    // ask its read callback for data.
    const bool sendsBody = request.method == HttpMethod::post || request.method == HttpMethod::put
        || request.method == HttpMethod::patch || !request.body.isEmpty();
    transfer.uploadBody = request.body;
    switch (request.method) {
    case HttpMethod::get:
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::head:
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    case HttpMethod::post:
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        break;
    case HttpMethod::put:
    case HttpMethod::patch:
    case HttpMethod::del:
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST,
                         request.method == HttpMethod::put       ? "PUT"
                             : request.method == HttpMethod::patch ? "PATCH"
                                                                   : "DELETE");
        break;
    }
    if (sendsBody) {
        // Without an explicit size curl would measure the body with strlen() and stop at a NUL
        // byte. CURLOPT_POSTFIELDS keeps just the pointer, which is why the bytes are held in the
        // transfer and not in `request`.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer.uploadBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.uploadBody.constData());
    }
    if (isWriteMethod(request.method)) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }

    curl_slist *list = nullptr;
    for (const auto &[name, value] : request.headers) {
        if (name.isEmpty() || name.contains(':') || hasLineBreak(name) || hasLineBreak(value)) {
            // The transfer takes over the list only at the end of this function, so an early
            // return has to free it here.
            curl_slist_free_all(list);
            return QStringLiteral("invalid header line");
        }
        // "Name;" is curl's way of sending a header with an empty value.
        const QByteArray line = value.isEmpty() ? QByteArray(name + ';') : QByteArray(name + ": " + value);
        // curl_slist_append copies the text, so `line` may go out of scope right after.
        list = curl_slist_append(list, line.constData());
    }
    // For an empty body, "Content-Type:" with nothing after the colon tells curl to leave that
    // header out.
    if (sendsBody && request.header("Content-Type").isEmpty()) {
        // Without this curl would label the body as a form.
        list = curl_slist_append(list, request.body.isEmpty() ? "Content-Type:"
                                                              : "Content-Type: application/json");
    }
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curl_slist_append(list, "Expect:");
    // curl does not copy the list, so it has to stay valid until the transfer ends.
    transfer.headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    return {};
}

} // namespace

QByteArray encodeQuery(const HttpQuery &query)
{
    QByteArray text;
    // The pairs ("a b", "1+1") and ("c", "") give "a%20b=1%2B1&c=": an empty value still gets its
    // "=".
    for (const auto &[key, value] : query) {
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(key);
        text += '=';
        text += QUrl::toPercentEncoding(value);
    }
    return text;
}

HttpClient::HttpClient(HttpClientOptions options)
    : m_shared(std::make_shared<Shared>(Shared{std::move(options), {}, makeDriver()}))
{
}

const HttpClientOptions &HttpClient::options() const
{
    return m_shared->options;
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_shared->interceptors.push_back(std::move(interceptor));
}

QByteArray HttpClient::urlFor(const HttpRequest &request) const
{
    return buildUrl(m_shared->options, request);
}

QCoro::Task<HttpReply> HttpClient::send(HttpRequest request) const
{
    // The coroutine may outlive this object: from here on only `self` is used.
    const HttpClient self = *this;
    // A copy of the list, so an interceptor added while this call is suspended cannot invalidate
    // the loops below; it takes part in later calls.
    const auto interceptors = m_shared->interceptors;

    for (const auto &interceptor : interceptors) {
        HttpRequestStep step = co_await interceptor->onRequest(std::move(request), self);
        if (auto *next = std::get_if<HttpRequest>(&step.value)) {
            // `request` was moved into the hook, so it has to be refilled before the next turn or
            // the transfer uses it.
            request = std::move(*next);
            continue;
        }
        if (auto *reply = std::get_if<HttpReply>(&step.value))
            co_return std::move(*reply);
        throw std::get<HttpFailure>(std::move(step.value));
    }

    Outcome outcome = co_await transfer(self.m_shared, std::move(request));
    for (const auto &interceptor : interceptors) {
        HttpOutcomeStep step;
        // The kind is looked at afresh on each turn: when one interceptor turns a reply into a
        // failure, the next one gets onError.
        if (auto *reply = std::get_if<HttpReply>(&outcome.value))
            step = co_await interceptor->onResponse(*reply, self);
        else
            step = co_await interceptor->onError(std::get<HttpFailure>(outcome.value), self);
        outcome.value = std::move(step.value);
        if (step.final)
            break;
    }
    if (auto *failure = std::get_if<HttpFailure>(&outcome.value))
        throw std::move(*failure);
    co_return std::get<HttpReply>(std::move(outcome.value));
}

QCoro::Task<HttpClient::Outcome> HttpClient::transfer(std::shared_ptr<Shared> shared,
                                                      HttpRequest request)
{
    if (request.cancel.isCancelled())
        co_return Outcome{HttpFailure(HttpFailureKind::cancel, std::move(request))};

    // On the heap and owned by this coroutine, so the address given to the driver stays the same
    // until the transfer is done.
    auto transfer = std::make_unique<CurlTransfer>();
    const QByteArray url = buildUrl(shared->options, request);
    if (const QString invalid = configure(*transfer, shared->options, request, url);
        !invalid.isEmpty()) {
        co_return Outcome{HttpFailure(HttpFailureKind::unknown, std::move(request), {}, invalid)};
    }

    const std::shared_ptr<CurlMultiDriver> driver = shared->driver;
    CurlTransfer *running = transfer.get();
    driver->start(running);
    // The callback holds raw pointers, valid because `driver` and `transfer` live in this
    // coroutine until the callback is removed below.
    const quint64 cancelId =
        request.cancel.onCancel([driver = driver.get(), running] { driver->abort(running); });
    // Does not suspend when the transfer is already done.
    co_await CurlMultiDriver::finished(running);
    request.cancel.removeCallback(cancelId);

    // The cancelled and receiveTimedOut flags are checked before `code`, which starts as CURLE_OK
    // and so cannot by itself show that a transfer was stopped.
    if (transfer->cancelled)
        co_return Outcome{HttpFailure(HttpFailureKind::cancel, std::move(request))};

    CURL *easy = transfer->easy();
    long status = 0;
    long osErrno = 0;
    curl_off_t connectTime = 0;
    curl_off_t uploaded = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);

    if (transfer->receiveTimedOut) {
        // With a 1000-byte body and 400 bytes uploaded this is a send time-out. With an empty body
        // 0 < 0 is false, so it is a receive time-out.
        const HttpFailureKind kind = uploaded < curl_off_t(transfer->uploadBody.size())
            ? HttpFailureKind::sendTimeout
            : HttpFailureKind::receiveTimeout;
        co_return Outcome{HttpFailure(kind, std::move(request))};
    }

    if (transfer->code == CURLE_OK) {
        HttpReply reply{int(status), std::move(transfer->replyHeaders),
                        std::move(transfer->replyBody), std::move(request)};
        // Redirects are not followed, so a 302 ends up as badResponse too.
        if (reply.status >= 200 && reply.status <= 299)
            co_return Outcome{std::move(reply)};
        // Copied before `reply` is moved: the failure needs the request for itself, and the kept
        // reply still carries its own.
        HttpRequest sent = reply.request;
        co_return Outcome{HttpFailure(HttpFailureKind::badResponse, std::move(sent), std::move(reply))};
    }

    // Tested ahead of kindOf(), so the result is a connection error whatever code the stopped
    // transfer ended with.
    if (transfer->resendRefused) {
        // What the reused connection gave is all there is to say: no reply.
        co_return Outcome{HttpFailure(HttpFailureKind::connectionError, std::move(request), {},
                                      QString::fromUtf8(curl_easy_strerror(CURLE_GOT_NOTHING)))};
    }

    if (transfer->code == CURLE_OPERATION_TIMEDOUT) {
        // curl gives one code for every time limit; a connection that never came up has
        // no connect time.
        HttpFailureKind kind = HttpFailureKind::receiveTimeout;
        if (connectTime <= 0)
            kind = HttpFailureKind::connectTimeout;
        else if (uploaded < curl_off_t(transfer->uploadBody.size()))
            kind = HttpFailureKind::sendTimeout;
        HttpFailure failure(kind, std::move(request));
        // Stored as detail and not as cause, so cause() stays empty for time-outs while what()
        // still shows curl's words.
        failure.setDetail(transportText(*transfer, 0));
        co_return Outcome{std::move(failure)};
    }

    const HttpFailureKind kind = kindOf(transfer->code);
    co_return Outcome{HttpFailure(kind, std::move(request), {}, transportText(*transfer, osErrno))};
}

} // namespace vorda
