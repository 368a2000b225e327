#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

namespace vorda {

enum class HttpMethod { get, post, put, patch, del, head };

// "GET", "POST", ...
QByteArray httpMethodName(HttpMethod method);
// POST, PUT, PATCH and DELETE change the server's state: they go on a fresh connection
// that is never reused, so nothing below us repeats them.
bool isWriteMethod(HttpMethod method);

// Header lines in the order they were set; names compare without regard to case.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
// Query items in order; a key may repeat ("Tokens=a&Tokens=b"). Values are plain text:
// the client percent-encodes keys and values itself.
using HttpQuery = QList<QPair<QString, QString>>;

// The value of the first header named `name`, or an empty array.
QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name);
// Replaces every header named `name` with one line, in the place of the first.
void setHeaderValue(HttpHeaders &headers, const QByteArray &name, const QByteArray &value);
void removeHeader(HttpHeaders &headers, QByteArrayView name);

// A handle a caller keeps to cancel a request. Copies share one state, so the copy inside
// a request (and inside its re-sends) is cancelled with the caller's.
class HttpCancelToken {
public:
    HttpCancelToken();

    void cancel();
    bool isCancelled() const;

    // Calls `callback` once when the token is cancelled, at once when it already is.
    // The id removes the callback again.
    quint64 onCancel(std::function<void()> callback) const;
    void removeCallback(quint64 id) const;

private:
    struct State {
        bool cancelled = false;
        quint64 nextId = 1;
        std::map<quint64, std::function<void()>> callbacks;
    };
    std::shared_ptr<State> m_state;
};

// Whether a request path is a full address ("http://" or "https://", in any case) that
// goes as it stands, rather than a path below the client's base address. The one rule for
// both the transport and the access layer's choice of client: were they to disagree, a
// path taken for ours would carry the session's token to another host.
bool isFullAddress(const QString &path);

// One request. `path` is relative to the client's base address, unless it is a full
// address (isFullAddress), in which case it is sent as it stands.
struct HttpRequest {
    HttpMethod method = HttpMethod::get;
    QString path{};
    HttpQuery query{};
    HttpHeaders headers{};
    QByteArray body{};
    // Values the interceptors read and write (for example "vordaSessionEpoch"); never sent.
    QVariantMap extras{};
    HttpCancelToken cancel{};

    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
    void setHeader(const QByteArray &name, const QByteArray &value)
    {
        setHeaderValue(headers, name, value);
    }

    QStringList queryValues(const QString &key) const;
    // Replaces every item of `key` with one item per value, in the place of the first
    // (at the end when there was none); no values removes the key.
    void setQueryValues(const QString &key, const QStringList &values);
};

// A reply with a status from 200 to 299 (other statuses arrive as HttpFailure), or a
// reply an interceptor made. `request` is the request it answers, as finally sent.
struct HttpReply {
    int status = 0;
    HttpHeaders headers{};
    QByteArray body{};
    HttpRequest request{};

    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
};

} // namespace vorda
