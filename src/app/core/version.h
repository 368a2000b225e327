#pragma once

#include <QString>

namespace vorda {

// The program's version, as the build gives it.
inline QString appVersion()
{
    return QStringLiteral(VORDA_VERSION);
}

} // namespace vorda
