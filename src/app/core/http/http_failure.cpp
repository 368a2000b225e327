/*
 * Builds the exception for a failed request and keeps its printable text in step with its fields.
 * The constructor and setDetail() both end in updateWhat(), which stores the text in m_what,
 * because what() is noexcept and just returns a pointer into it. A pointer taken from what()
 * should therefore not be used after setDetail().
 */
#include "app/core/http/http_failure.h"

namespace vorda {

QString httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::connectTimeout:
        return QStringLiteral("connectTimeout");
    case HttpFailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpFailureKind::badResponse:
        return QStringLiteral("badResponse");
    case HttpFailureKind::cancel:
        return QStringLiteral("cancel");
    case HttpFailureKind::connectionError:
        return QStringLiteral("connectionError");
    case HttpFailureKind::badCertificate:
        return QStringLiteral("badCertificate");
    case HttpFailureKind::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value that matches no enumerator, such as one made by a cast.
    return QStringLiteral("unknown");
}

HttpFailure::HttpFailure(HttpFailureKind kind, HttpRequest request, std::optional<HttpReply> reply,
                         QString cause)
    : m_kind(kind)
    , m_request(std::move(request))
    , m_reply(std::move(reply))
    , m_cause(std::move(cause))
{
    updateWhat();
}

std::optional<int> HttpFailure::status() const
{
    if (!m_reply)
        return std::nullopt;
    return m_reply->status;
}

bool HttpFailure::isUncertain() const
{
    // connectTimeout is left out because nothing was sent, badResponse because the server did
    // answer.
    return m_kind == HttpFailureKind::sendTimeout || m_kind == HttpFailureKind::receiveTimeout
        || m_kind == HttpFailureKind::connectionError;
}

void HttpFailure::setDetail(QString detail)
{
    m_detail = std::move(detail);
    updateWhat();
}

void HttpFailure::updateWhat()
{
    // section() keeps what stands before the first "?", so "/x?id=5" is shown as "/x". A cause
    // hides the detail when both are set.
    QString text = QStringLiteral("HttpFailure(") + httpFailureKindName(m_kind)
        + QStringLiteral(") ") + QString::fromLatin1(httpMethodName(m_request.method))
        + QLatin1Char(' ') + m_request.path.section(QLatin1Char('?'), 0, 0);
    if (m_reply)
        text += QStringLiteral(" status ") + QString::number(m_reply->status);
    if (!m_cause.isEmpty())
        text += QStringLiteral(": ") + m_cause;
    else if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    m_what = text.toUtf8();
}

} // namespace vorda
