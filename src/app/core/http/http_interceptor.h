#pragma once

#include "app/core/http/http_failure.h"
#include "app/core/http/http_request.h"

#include <QCoroTask>

#include <variant>

namespace vorda {

class HttpClient;

// What an interceptor's onRequest decides:
//   next(request)   pass the (possibly changed) request to the next interceptor and then
//                   to the network;
//   answer(reply)   the call ends with this reply; nothing is sent;
//   refuse(failure) the call ends with this failure; nothing is sent.
// An answer or refusal here skips the response and error interceptors.
class HttpRequestStep {
public:
    static HttpRequestStep next(HttpRequest request) { return HttpRequestStep(std::move(request)); }
    static HttpRequestStep answer(HttpReply reply) { return HttpRequestStep(std::move(reply)); }
    static HttpRequestStep refuse(HttpFailure failure) { return HttpRequestStep(std::move(failure)); }

    std::variant<HttpRequest, HttpReply, HttpFailure> value;

private:
    template <typename T>
    explicit HttpRequestStep(T v) : value(std::move(v))
    {
    }
};

// What onResponse and onError decide. The outcome of a call (a reply or a failure) goes
// through the interceptors in the order they were added; each sees a reply in onResponse
// and a failure in onError.
//   next(reply or failure) hand this outcome to the next interceptor (a reply may become
//                          a failure and the other way round);
//   answer(reply)          the call ends with this reply, skipping the interceptors left;
//   refuse(failure)        the call ends with this failure, skipping the interceptors left.
// Re-sending a request through all interceptors is `co_await client.send(request)` inside
// the hook, then answer or refuse with what it gave.
class HttpOutcomeStep {
public:
    static HttpOutcomeStep next(HttpReply reply) { return {std::move(reply), false}; }
    static HttpOutcomeStep next(HttpFailure failure) { return {std::move(failure), false}; }
    static HttpOutcomeStep answer(HttpReply reply) { return {std::move(reply), true}; }
    static HttpOutcomeStep refuse(HttpFailure failure) { return {std::move(failure), true}; }

    std::variant<HttpReply, HttpFailure> value;
    bool final = false;
};

// An interceptor of an HttpClient. The defaults pass everything on. The client given to
// each hook is the one running the call, for re-sending. A hook that throws ends the call
// with that exception.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    virtual QCoro::Task<HttpRequestStep> onRequest(HttpRequest request, HttpClient client);
    virtual QCoro::Task<HttpOutcomeStep> onResponse(HttpReply reply, HttpClient client);
    virtual QCoro::Task<HttpOutcomeStep> onError(HttpFailure failure, HttpClient client);
};

} // namespace vorda
