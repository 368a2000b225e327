/*
 * Sets up the HTTP clients the rest of the program finds in the service registry. Initialising
 * reads the saved settings, ends the session, then builds a main client with the session
 * interceptor and a bare one without a base address. The provider is made from both, so the main
 * client is registered first. The replaceable session ender and interceptor factory are read at
 * each run, so setting one takes effect at the next initialize().
 */
#include "app/core/startup/app_binds.h"

#include "app/core/access/app_client_provider.h"
#include "app/core/services/service_registry.h"
#include "app/core/session/vorda_api_interceptor.h"
#include "app/core/session/vorda_session.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"

namespace vorda {

namespace {
// The session's own, unless a test put another in place.
AppBinds::SessionEnder defaultSessionEnder()
{
    return [] { return VordaSession::clear(); };
}
AppBinds::InterceptorFactory defaultInterceptorFactory()
{
    return [](HttpClient) { return std::make_shared<VordaApiInterceptor>(); };
}
AppBinds::SessionEnder &sessionEnder()
{
    static AppBinds::SessionEnder ender = defaultSessionEnder();
    return ender;
}
AppBinds::InterceptorFactory &interceptorFactory()
{
    static AppBinds::InterceptorFactory factory = defaultInterceptorFactory();
    return factory;
}
} // namespace

void AppBinds::setSessionEnder(SessionEnder ender)
{
    sessionEnder() = ender ? std::move(ender) : defaultSessionEnder();
}

void AppBinds::setInterceptorFactory(InterceptorFactory factory)
{
    interceptorFactory() = factory ? std::move(factory) : defaultInterceptorFactory();
}

QCoro::Task<bool> AppBinds::initialize()
{
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const records::Json stored = co_await Memory1::read(Keys::configured);
    // The type is tested first: a stored text "true" or number 1 counts as not configured.
    const bool configured = stored.is_boolean() && stored.get<bool>();

    // Every run ends the session, also without an address.
    if (const SessionEnder ender = sessionEnder())
        co_await ender();

    if (!baseUrl || baseUrl->trimmed().isEmpty())
        co_return false;

    HttpClient main({.baseUrl = *baseUrl,
                     .connectTimeout = kConnectTimeout,
                     .receiveTimeout = kReceiveTimeout});
    if (const InterceptorFactory factory = interceptorFactory())
        main.addInterceptor(factory(main));

    ServiceRegistry &registry = ServiceRegistry::instance();
    // The provider is built on the old client, so both are dropped before new ones are registered.
    // No wait follows, so other work on this thread never meets the registry half rebuilt.
    registry.unregister<AppClientProvider>();
    registry.unregister<HttpClient>();
    registry.registerSingleton<HttpClient>(std::make_shared<HttpClient>(main));

    // Full addresses get the same time limits: a silent host must not hold the loading
    // overlay for ever.
    HttpClient bare({.baseUrl = {}, .connectTimeout = kConnectTimeout, .receiveTimeout = kReceiveTimeout});
    registry.registerSingleton<AppClientProvider>(std::make_shared<AppClientProvider>(
        *registry.get<HttpClient>(), std::move(bare)));
    co_return configured;
}

} // namespace vorda
