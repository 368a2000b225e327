#pragma once

#include "app/core/access/app_client_provider.h"
#include "app/core/access/handle_request_response.h"
#include "app/core/access/k_request_options.h"
#include "app/core/services/service_registry.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vorda {

// The operations on one request path of the back office (relative to the server address
// unless it begins with "http"):
//
//   KRequestOptions<Orcamento> options{.fromJson = &Orcamento::fromJson};
//   std::vector<Orcamento> sales = co_await EndPoint("/vendas/venda").get(std::move(options));
//
// They run on the AppClientProvider registered at the moment of the call. Failures are
// an ErrorMap (HTTP failures, and local failures with status 500) or a TextFailure
// ("invalid status <status>", "[_exportObjectData] >> cant export ...", or a text a lower
// layer threw).
class EndPoint {
public:
    explicit EndPoint(QString path)
        : m_path(std::move(path))
    {
    }

    const QString &path() const { return m_path; }

    // The reply's data as a list of T (empty rather than absent).
    template <typename T = records::Json>
    QCoro::Task<std::vector<T>> get(KRequestOptions<T> options = {}) const
    {
        const QString path = m_path;
        std::exception_ptr failure;
        try {
            const std::shared_ptr<AppClientProvider> provider = clientProvider();
            const records::Json data = co_await provider->get(path, options.context, options.cancel);
            co_return HandleRequestResponse<T>().convertTypes(data, options.fromJson);
        } catch (...) {
            failure = std::current_exception();
        }
        HandleRequestResponse<T>::readMemoryBeforeError(failure);
    }

    // A post's records; absent when the reply was not read (ignoreResponse absent or true).
    template <typename T = records::Json>
    QCoro::Task<std::optional<std::vector<T>>> post(KRequestOptions<T> options = {}) const
    {
        return write<T>(HttpMethod::post, m_path, std::move(options));
    }

    template <typename T = records::Json>
    QCoro::Task<std::optional<std::vector<T>>> put(KRequestOptions<T> options = {}) const
    {
        return write<T>(HttpMethod::put, m_path, std::move(options));
    }

    // Sends DELETE without a body. Its reply is not read: the result is always absent.
    template <typename T = records::Json>
    QCoro::Task<std::optional<std::vector<T>>> del(std::optional<RunContext> context = {}) const
    {
        const QString path = m_path;
        std::exception_ptr failure;
        try {
            const std::shared_ptr<AppClientProvider> provider = clientProvider();
            co_await provider->del(path, context);
            co_return std::nullopt;
        } catch (...) {
            failure = std::current_exception();
        }
        HandleRequestResponse<T>::readMemoryBeforeError(failure);
    }

private:
    // The registered provider; a missing one is a failure like any other.
    static std::shared_ptr<AppClientProvider> clientProvider()
    {
        return ServiceRegistry::instance().get<AppClientProvider>();
    }

    template <typename T>
    static QCoro::Task<std::optional<std::vector<T>>> write(HttpMethod method, QString path,
                                                           KRequestOptions<T> options)
    {
        std::exception_ptr failure;
        try {
            const std::shared_ptr<AppClientProvider> provider = clientProvider();
            const bool ignore = options.ignoreResponse.value_or(true);
            std::optional<records::Json> data;
            if (method == HttpMethod::put)
                data = co_await provider->put(path, options.body, ignore, options.context);
            else
                data = co_await provider->post(path, options.body, ignore, options.context);
            // A reply that was not read yields no records.
            if (ignore)
                co_return std::nullopt;
            co_return HandleRequestResponse<T>().convertTypes(data.value_or(nullptr),
                                                              options.fromJson);
        } catch (...) {
            failure = std::current_exception();
        }
        HandleRequestResponse<T>::readMemoryBeforeError(failure);
    }

    QString m_path;
};

} // namespace vorda
