#pragma once

#include "app/core/http/http_request.h"

#include <exception>
#include <optional>

namespace vorda {

enum class HttpFailureKind {
    connectTimeout,  // no connection within the connect time-out: nothing was sent
    sendTimeout,     // the time ran out while the body was still going out
    receiveTimeout,  // sent, but no whole reply within the receive time-out
    badResponse,     // a reply whose status is outside 200-299; the reply is kept
    cancel,          // cancelled by the caller or refused by an interceptor
    connectionError, // refused, unreachable, reset, or closed without a reply
    badCertificate,  // the server's TLS certificate did not verify
    unknown,
};

QString httpFailureKindName(HttpFailureKind kind);

// A failed request: what went wrong, the request, the reply when one came, and the
// underlying cause (the socket's text for a connection error, an interceptor's text for
// a refusal; empty for time-outs and bad statuses). what() names the kind, the method and
// the path, never the query, headers or body, so it is safe to log.
class HttpFailure : public std::exception {
public:
    HttpFailure(HttpFailureKind kind, HttpRequest request, std::optional<HttpReply> reply = {},
                QString cause = {});

    HttpFailureKind kind() const { return m_kind; }
    const HttpRequest &request() const { return m_request; }
    const std::optional<HttpReply> &reply() const { return m_reply; }
    const QString &cause() const { return m_cause; }
    // The reply's status, or absent without a reply.
    std::optional<int> status() const;

    // A send or receive time-out or a connection error: the server may have acted on the
    // request even though no answer came.
    bool isUncertain() const;

    // Technical detail for the debug text only (for example the transport's own words
    // about a time-out); never shown as the failure's message.
    const QString &detail() const { return m_detail; }
    void setDetail(QString detail);

    const char *what() const noexcept override { return m_what.constData(); }

private:
    void updateWhat();

    HttpFailureKind m_kind;
    HttpRequest m_request;
    std::optional<HttpReply> m_reply;
    QString m_cause;
    QString m_detail;
    QByteArray m_what;
};

} // namespace vorda
