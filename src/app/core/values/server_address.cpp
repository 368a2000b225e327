#include "app/core/values/server_address.h"

#include "app/core/values/digits.h"
#include "app/core/values/local_path.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace vorda {

namespace {

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern.match(text).hasMatch();
}

// Four decimal octets 0 to 255, without leading zeros (which some resolvers read as
// octal, so "010.0.0.2" would reach another machine).
bool isIpv4(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return pattern.match(text).hasMatch();
}

// Labels of letters, digits, "-" and "_" (Windows machine names), 1 to 63 long, not
// beginning or ending with "-". A name whose last label is all digits is taken for an
// IPv4 address and held to that form.
bool isHostName(const QString &text)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$"));
    if (text.isEmpty() || text.size() > 253)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return !isAllDigits(labels.last());
}

// "[...]" around an IPv6 address, without a zone (a zone needs escaping in an address).
bool isBracketedIpv6(const QString &text)
{
    if (text.size() < 4 || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return false;
    const QString inside = text.mid(1, text.size() - 2);
    if (inside.contains(QLatin1Char('%')))
        return false;
    QHostAddress address;
    return address.setAddress(inside) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

} // namespace

QString ServerAddress::baseUrl() const
{
    return (https ? QStringLiteral("https") : QStringLiteral("http")) + QStringLiteral("://") + host
        + QLatin1Char(':') + port;
}

ServerAddress ServerAddress::parse(const QString &addressText, const QString &portText, bool https)
{
    QString address = addressText.trimmed();
    QString port = portText.trimmed();

    const QString lower = address.toLower();
    if (lower.startsWith(QLatin1String("https://"))) {
        address = address.mid(8);
        https = true;
    } else if (lower.startsWith(QLatin1String("http://"))) {
        address = address.mid(7);
        https = false;
    }

    if (const qsizetype slash = address.indexOf(QLatin1Char('/')); slash >= 0)
        address = address.left(slash);

    // The last ":" of an IPv6 address is its own, unless a port follows the bracket.
    const qsizetype bracket = address.lastIndexOf(QLatin1Char(']'));
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && (bracket < 0 || colon == bracket + 1)) {
        const QString written = address.mid(colon + 1);
        if (isWholeNumber(written)) {
            address = address.left(colon);
            // A port field other than the default wins over a port typed after the host.
            if (port.isEmpty() || port == kDefaultPort)
                port = written;
        }
    }

    ServerAddress result;
    result.host = address;
    result.port = port.isEmpty() ? kDefaultPort : port;
    result.https = https;
    return result;
}

std::optional<ServerAddress> ServerAddress::fromBaseUrl(const std::optional<QString> &saved)
{
    const QString text = saved.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    ServerAddress result;
    result.host = url.host();
    // An IPv6 host keeps its brackets, so the address reads back as it was saved.
    if (result.host.contains(QLatin1Char(':')))
        result.host = QLatin1Char('[') + result.host + QLatin1Char(']');
    result.port = url.port() >= 0 ? QString::number(url.port()) : kDefaultPort;
    result.https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return result;
}

bool ServerAddress::isLocalPath(const QString &text)
{
    return vorda::isLocalPath(text);
}

QString ServerAddress::normalizeImageRoute(const QString &text, bool https)
{
    const QString route = text.trimmed();
    if (route.isEmpty())
        return route;
    if (route.startsWith(QLatin1String("http")) || isLocalPath(route))
        return route;
    return (https ? QStringLiteral("https://") : QStringLiteral("http://")) + route;
}

std::optional<QString> ServerAddress::validateHost(const std::optional<QString> &text)
{
    const QString host = text.value_or(QString()).trimmed();
    if (host.isEmpty())
        return QStringLiteral("Informe o endereço do servidor");
    for (const QChar c : host) {
        if (c.isSpace())
            return QStringLiteral("O endereço não pode ter espaços");
    }
    // Anything else would make an address that points elsewhere or cannot be read back.
    if (!isHostName(host) && !isIpv4(host) && !isBracketedIpv6(host))
        return QStringLiteral("Informe o endereço do servidor");
    return std::nullopt;
}

std::optional<QString> ServerAddress::validatePort(const std::optional<QString> &text)
{
    const QString port = text.value_or(QString()).trimmed();
    bool ok = false;
    // Digits only: "+80" would be saved as written and never read back.
    const qlonglong value = isAllDigits(port) && port.size() <= 5 ? port.toLongLong(&ok) : 0;
    if (!ok || value < 1 || value > 65535)
        return QStringLiteral("Porta inválida");
    return std::nullopt;
}

std::optional<QString> ServerAddress::validateAccount(const std::optional<QString> &text)
{
    if (text.value_or(QString()).trimmed().isEmpty())
        return QStringLiteral("Informe a conta");
    return std::nullopt;
}

} // namespace vorda
