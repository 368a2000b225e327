#pragma once

#include "app/core/http/http_client.h"
#include "app/core/http/http_interceptor.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace vorda {

// Builds (and rebuilds) the access layer from the saved server address. Runs at start-up
// and after each server setup.
class AppBinds {
public:
    // Ends the current session; by default VordaSession::clear.
    using SessionEnder = std::function<QCoro::Task<void>()>;
    // Makes the session interceptor of the main client; by default a VordaApiInterceptor.
    using InterceptorFactory = std::function<std::shared_ptr<HttpInterceptor>(HttpClient main)>;

    // Tests replace them; an empty function puts the default back.
    static void setSessionEnder(SessionEnder ender);
    static void setInterceptorFactory(InterceptorFactory factory);

    static constexpr std::chrono::seconds kConnectTimeout{10};
    static constexpr std::chrono::seconds kReceiveTimeout{45};

    // Reads ClientKeys.baseUrl and Keys.configured, ends any session, and when an address
    // is saved replaces the registered HTTP client and AppClientProvider with new ones on
    // that address. Answers Keys.configured (absent counts as false); without an address
    // it answers false and leaves the registry as it is.
    static QCoro::Task<bool> initialize();
};

} // namespace vorda
