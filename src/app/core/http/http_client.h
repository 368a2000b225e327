#pragma once

#include "app/core/http/http_failure.h"
#include "app/core/http/http_interceptor.h"
#include "app/core/http/http_request.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace vorda {

namespace http_detail {
class CurlMultiDriver;
}

struct HttpClientOptions {
    // "http://host:port"; requests whose path is not a full address are sent below it.
    QString baseUrl{};
    // Absent: no limit of our own.
    std::optional<std::chrono::milliseconds> connectTimeout = std::chrono::seconds(10);
    // Time allowed for sending the request and receiving the whole reply once connected.
    std::optional<std::chrono::milliseconds> receiveTimeout = std::chrono::seconds(45);
};

// The station's HTTP client: libcurl driven by the Qt event loop, with an interceptor
// chain (see HttpInterceptor).
//
//   HttpClient client({.baseUrl = "http://127.0.0.1:5000"});
//   HttpReply reply = co_await client.send({.method = HttpMethod::get, .path = "/x"});
//
// send() gives a reply with a status from 200 to 299 or throws HttpFailure (interceptors
// may change that). Rules of the transport:
// - Query keys and values are percent-encoded here ("+" and spaces included), in order,
//   repeated keys kept.
// - A body without a "Content-Type" header goes as "application/json".
// - Writes (POST, PUT, PATCH, DELETE) use a fresh connection that is not kept, so no layer
//   below ever sends them twice; reads may reuse connections, and one whose kept
//   connection dies under it fails as a connection error rather than going again.
// - TLS certificates are always verified; redirects are not followed.
// - Nothing is logged here.
// Copies of a client share its options, interceptors and connections. A call keeps what
// it needs alive until it ends, even when every copy of the client is gone.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});

    const HttpClientOptions &options() const;

    // Interceptors run in the order they were added, for requests and for outcomes alike.
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // Runs the request through the interceptors and the network.
    QCoro::Task<HttpReply> send(HttpRequest request) const;

    // The address a request goes to, query included (percent-encoded).
    QByteArray urlFor(const HttpRequest &request) const;

private:
    struct Shared;
    struct Outcome;
    static QCoro::Task<Outcome> transfer(std::shared_ptr<Shared> shared, HttpRequest request);

    std::shared_ptr<Shared> m_shared;
};

// The query text of `query`: "key=value&key=value", keys and values percent-encoded so
// that only letters, digits and "-._~" stay as they are.
QByteArray encodeQuery(const HttpQuery &query);

} // namespace vorda
