/*
 * Recognises picture ids and builds or takes apart the addresses that contain them. Both address
 * builders check the id with isGuid before joining it to a root, and the roots are expected
 * without trailing slashes because the joined paths begin with one.
 */
#include "app/data/images/image_source.h"

#include "app/core/http/path_segment.h"
#include "app/core/values/local_path.h"

#include <QRegularExpression>

namespace vorda {

namespace {

const QRegularExpression &v2Pattern()
{
    // The closing $ makes the id the last part of the address. This shape is looser than isGuid,
    // as hyphens may stand anywhere.
    static const QRegularExpression pattern(
        QStringLiteral("/v2/imagens/[^/]+/produto/([0-9A-Fa-f-]{32,36})$"));
    return pattern;
}

const QRegularExpression &guidPattern()
{
    // anchoredPattern groups the alternatives, so both must match the whole text.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9A-Fa-f]{32}|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    return pattern;
}

} // namespace

QString trimSlashes(QString text)
{
    // "C:\" becomes "C:" and "/" becomes empty; the "/" that starts the appended path completes
    // them again.
    while (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    return text;
}

bool ImageSource::isGuid(const QString &text)
{
    return guidPattern().match(text).hasMatch();
}

bool ImageSource::isLocalPath(const std::optional<QString> &text)
{
    if (!text)
        return false;
    return vorda::isLocalPath(*text);
}

std::optional<QString> ImageSource::productUrl(const std::optional<QString> &guid) const
{
    if (!guid || !isGuid(*guid))
        return std::nullopt;
    if (isLocal)
        return root + QStringLiteral("/Imagens/Produto/") + *guid + QStringLiteral(".jpg");
    // The account is inserted unencoded, so it must be a plain path segment.
    if (account && !account->isEmpty() && isPlainPathSegment(*account))
        return root + QStringLiteral("/v2/imagens/") + *account + QStringLiteral("/produto/") + *guid;
    return std::nullopt;
}

std::optional<QString> ImageSource::legacyStaticUrl(const QString &guid) const
{
    if (!legacyRoot || !isGuid(guid))
        return std::nullopt;
    return *legacyRoot + QStringLiteral("/Imagens/Produto/") + guid + QStringLiteral(".jpg");
}

std::optional<QString> ImageSource::guidFromUrl(const QString &url)
{
    const QRegularExpressionMatch match = v2Pattern().match(url);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString ImageSource::toString() const
{
    // One arg call fills all markers together, so a "%2" inside root is not replaced.
    return QStringLiteral("ImageSource(root: %1, account: %2, isLocal: %3)")
        .arg(root, account.value_or(QStringLiteral("null")),
             isLocal ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace vorda
