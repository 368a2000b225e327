/*
 * Converts a run's context to and from the extras map of a request, so the two methods must agree
 * on keys and value types.
 */
#include "app/core/session/run_context.h"

namespace vorda {

void RunContext::writeTo(QVariantMap &extras) const
{
    extras.insert(permissionTokensZoneKey, permissionTokens);
    extras.insert(authorizedPermissionsZoneKey, QStringList(authorizedPermissions.begin(),
                                                            authorizedPermissions.end()));
    // An earlier session key is removed, so reused extras do not keep an old epoch.
    if (permissionSession)
        extras.insert(permissionSessionZoneKey, *permissionSession);
    else
        extras.remove(permissionSessionZoneKey);
}

std::optional<RunContext> RunContext::readFrom(const QVariantMap &extras)
{
    // Any one key is enough; missing lists read as empty.
    if (!extras.contains(permissionTokensZoneKey) && !extras.contains(authorizedPermissionsZoneKey)
        && !extras.contains(permissionSessionZoneKey))
        return std::nullopt;
    RunContext context;
    context.permissionTokens = extras.value(permissionTokensZoneKey).toStringList();
    const QStringList codes = extras.value(authorizedPermissionsZoneKey).toStringList();
    context.authorizedPermissions = QSet<QString>(codes.begin(), codes.end());
    // Checked by key, so a stored epoch of 0 stays distinct from none.
    if (extras.contains(permissionSessionZoneKey))
        context.permissionSession = extras.value(permissionSessionZoneKey).toLongLong();
    return context;
}

} // namespace vorda
