/*
 * Creates the shared start-up notifier on first use and never deletes it.
 */
#include "app/core/state/configuration_startup_notifier.h"

namespace vorda {

ConfigurationStartupNotifier &startupNotifier()
{
    static ConfigurationStartupNotifier *instance = new ConfigurationStartupNotifier;
    return *instance;
}

} // namespace vorda
