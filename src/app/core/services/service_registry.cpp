/*
 * Holds the single process-wide registry, built on first use.
 */
#include "app/core/services/service_registry.h"

namespace vorda {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

} // namespace vorda
