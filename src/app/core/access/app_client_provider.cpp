#include "app/core/access/app_client_provider.h"

namespace vorda {

const HttpClient &AppClientProvider::clientFor(const QString &path) const
{
    return path.startsWith(QLatin1String("http")) ? m_bare : m_main;
}

} // namespace vorda
