/*
 * Gives the interceptor hooks defaults that hand the request, reply or failure on unchanged as a
 * "next" step, so a subclass overrides just the hooks it needs.
 */
#include "app/core/http/http_interceptor.h"

#include "app/core/http/http_client.h"

namespace vorda {

QCoro::Task<HttpRequestStep> HttpInterceptor::onRequest(HttpRequest request, HttpClient)
{
    co_return HttpRequestStep::next(std::move(request));
}

QCoro::Task<HttpOutcomeStep> HttpInterceptor::onResponse(HttpReply reply, HttpClient)
{
    co_return HttpOutcomeStep::next(std::move(reply));
}

QCoro::Task<HttpOutcomeStep> HttpInterceptor::onError(HttpFailure failure, HttpClient)
{
    co_return HttpOutcomeStep::next(std::move(failure));
}

} // namespace vorda
