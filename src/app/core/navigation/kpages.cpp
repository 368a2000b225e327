/*
 * Builds a route name from the enum member, such as "/login/".
 */
#include "app/core/navigation/kpages.h"

namespace vorda::Router {

QString route(Kpages page)
{
    return QLatin1Char('/') + enumMemberName(page) + QLatin1Char('/');
}

} // namespace vorda::Router
