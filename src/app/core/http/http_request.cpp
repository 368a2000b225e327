/*
 * Implements the value types of an HTTP request: method names, header and query lists, and the
 * cancel token. Headers and query items are lists searched from the front, so order and repeats
 * matter; header names match in any case, query keys exactly. Copies of a token work on one shared
 * state, whose callbacks run synchronously inside cancel().
 */
#include "app/core/http/http_request.h"

namespace vorda {

bool isFullAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QByteArray httpMethodName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::get:
        return QByteArrayLiteral("GET");
    case HttpMethod::post:
        return QByteArrayLiteral("POST");
    case HttpMethod::put:
        return QByteArrayLiteral("PUT");
    case HttpMethod::patch:
        return QByteArrayLiteral("PATCH");
    case HttpMethod::del:
        return QByteArrayLiteral("DELETE");
    case HttpMethod::head:
        return QByteArrayLiteral("HEAD");
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new method is not handled.
    return QByteArrayLiteral("GET");
}

bool isWriteMethod(HttpMethod method)
{
    return method == HttpMethod::post || method == HttpMethod::put
        || method == HttpMethod::patch || method == HttpMethod::del;
}

// An empty result means either no such header or one whose value is empty.
QByteArray headerValue(const HttpHeaders &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void setHeaderValue(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    qsizetype first = -1;
    // With A=1, b=2, B=3 and the name "B", index 1 is rewritten and the line at 2 removed; i stays
    // put after a removal because the next line has moved into its place.
    for (qsizetype i = 0; i < headers.size();) {
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            if (first < 0) {
                first = i;
                headers[i] = {name, value};
                ++i;
            } else {
                headers.removeAt(i);
            }
        } else {
            ++i;
        }
    }
    if (first < 0)
        headers.append({name, value});
}

void removeHeader(HttpHeaders &headers, QByteArrayView name)
{
    headers.removeIf([&](const auto &line) {
        return line.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

HttpCancelToken::HttpCancelToken() : m_state(std::make_shared<State>()) {}

void HttpCancelToken::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // Moved out before the loop, so a callback that calls removeCallback() does not erase from the
    // map being walked.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto &[id, callback] : callbacks)
        callback();
}

bool HttpCancelToken::isCancelled() const
{
    return m_state->cancelled;
}

quint64 HttpCancelToken::onCancel(std::function<void()> callback) const
{
    if (m_state->cancelled) {
        callback();
        // Ids start at 1, so passing this 0 to removeCallback() removes nothing.
        return 0;
    }
    const quint64 id = m_state->nextId++;
    m_state->callbacks.emplace(id, std::move(callback));
    return id;
}

void HttpCancelToken::removeCallback(quint64 id) const
{
    m_state->callbacks.erase(id);
}

QStringList HttpRequest::queryValues(const QString &key) const
{
    QStringList values;
    for (const auto &[k, v] : query) {
        if (k == key)
            values.append(v);
    }
    return values;
}

void HttpRequest::setQueryValues(const QString &key, const QStringList &values)
{
    // Setting k to 8 and 9 in a=1, k=2, b=3, k=4 takes out both k items, leaves at = 1 and inserts
    // there: a=1, k=8, k=9, b=3.
    qsizetype at = -1;
    for (qsizetype i = 0; i < query.size();) {
        if (query[i].first == key) {
            if (at < 0)
                at = i;
            query.removeAt(i);
        } else {
            ++i;
        }
    }
    if (at < 0)
        at = query.size();
    for (const QString &value : values)
        query.insert(at++, {key, value});
}

} // namespace vorda
