#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace vorda {

// Keys under which an authorised run travels in a request's extras.
inline const QString permissionTokensZoneKey = QStringLiteral("vordaZonePermissionTokens");
inline const QString authorizedPermissionsZoneKey = QStringLiteral("vordaZoneAuthorizedPermissions");
inline const QString permissionSessionZoneKey = QStringLiteral("vordaZonePermissionSession");

// The context of an authorised run: the supervisor tokens granted to it and to the runs
// around it, the routine codes already authorised, and the session epoch it was
// authorised under. It is handed explicitly to every request the run makes (in its
// request options) and reaches the session interceptor in the request's extras; there is
// no global "current run", so work outside the run never picks up its tokens.
struct RunContext {
    QStringList permissionTokens;
    QSet<QString> authorizedPermissions;
    std::optional<qint64> permissionSession;

    // Writes the context into a request's extras.
    void writeTo(QVariantMap &extras) const;
    // The context a request carries; absent when it belongs to no run.
    static std::optional<RunContext> readFrom(const QVariantMap &extras);
};

} // namespace vorda
