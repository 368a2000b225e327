#pragma once

#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>

namespace vorda {

// Thrown when a service is looked up that nobody registered.
class ServiceNotRegistered : public std::runtime_error {
public:
    explicit ServiceNotRegistered(const char *typeName)
        : std::runtime_error(std::string("service not registered: ") + typeName)
    {
    }
};

// The app's long-lived objects, looked up by type: the main HTTP client and the client
// provider (registered by AppBinds::initialize).
//
//   ServiceRegistry::instance().registerSingleton<HttpClient>(client);
//   auto client = ServiceRegistry::instance().get<HttpClient>();   // throws when absent
class ServiceRegistry {
public:
    static ServiceRegistry &instance();

    template <typename T>
    void registerSingleton(std::shared_ptr<T> service)
    {
        m_services[std::type_index(typeid(T))] = std::move(service);
    }
    template <typename T>
    bool isRegistered() const
    {
        return m_services.count(std::type_index(typeid(T))) != 0;
    }
    template <typename T>
    std::shared_ptr<T> get() const
    {
        const auto it = m_services.find(std::type_index(typeid(T)));
        if (it == m_services.end())
            throw ServiceNotRegistered(typeid(T).name());
        return std::static_pointer_cast<T>(it->second);
    }
    // The service, or null when absent.
    template <typename T>
    std::shared_ptr<T> find() const
    {
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it == m_services.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    // Removing an absent service does nothing.
    template <typename T>
    void unregister()
    {
        m_services.erase(std::type_index(typeid(T)));
    }
    void reset() { m_services.clear(); }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_services;
};

} // namespace vorda
