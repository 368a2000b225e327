#pragma once

#include "app/core/http/http_client.h"
#include "app/core/session/run_context.h"
#include "records/json_record.h"

#include <QCoroTask>

#include <optional>

namespace vorda {

// The two HTTP clients every request of the station runs on: the main client (base
// address = the server address, with the session interceptor) and the bare client (no
// base address, no interceptor, the same time-outs) for full addresses. Built and
// registered in the service registry by AppBinds::initialize and looked up by type for
// every request.
//
// Each operation unwraps the back office's reply {"data": ...}. Failures are logged as
// "[AppClient]>> <path>\n<failure>" and go on unchanged (HttpFailure, TextFailure).
// `context` is the authorised run the request belongs to, if any.
class AppClientProvider {
public:
    AppClientProvider(HttpClient mainClient, HttpClient bareClient)
        : m_main(std::move(mainClient))
        , m_bare(std::move(bareClient))
    {
    }

    const HttpClient &mainClient() const { return m_main; }
    const HttpClient &bareClient() const { return m_bare; }
    // A full address (isFullAddress: "http://" or "https://" in any case) goes as it is on
    // the bare client; any other path to the main client, below the server address.
    const HttpClient &clientFor(const QString &path) const;

    // GET: the reply's "data". A 2xx other than 200 fails with "invalid status <status>".
    // `cancel` ends the request early (it then fails as cancelled).
    QCoro::Task<records::Json> get(QString path, std::optional<RunContext> context = {},
                                   std::optional<HttpCancelToken> cancel = {}) const;
    // POST/PUT with the body (none: no body). With ignoreResponse the reply is not read and
    // nothing is returned; otherwise the reply's "data".
    QCoro::Task<std::optional<records::Json>> post(QString path, std::optional<records::Json> body,
                                                   bool ignoreResponse,
                                                   std::optional<RunContext> context = {}) const;
    QCoro::Task<std::optional<records::Json>> put(QString path, std::optional<records::Json> body,
                                                  bool ignoreResponse,
                                                  std::optional<RunContext> context = {}) const;
    // DELETE without a body; returns nothing.
    QCoro::Task<void> del(QString path, std::optional<RunContext> context = {}) const;

    // The value under "data" of a reply body (which may be null); a body that is not a JSON
    // object with "data" fails with "[_exportObjectData] >> cant export <body>".
    static records::Json _exportObjectData(const QByteArray &body);

private:
    QCoro::Task<std::optional<records::Json>> write(HttpMethod method, QString path,
                                                    std::optional<records::Json> body,
                                                    bool ignoreResponse,
                                                    std::optional<RunContext> context) const;
    HttpRequest makeRequest(HttpMethod method, const QString &path,
                            const std::optional<RunContext> &context) const;

    HttpClient m_main;
    HttpClient m_bare;
};

} // namespace vorda
