#include "app/core/values/server_address.h"

#include "app/data/images/image_source.h"

#include <QRegularExpression>
#include <QUrl>

namespace vorda {

namespace {

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern.match(text).hasMatch();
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

    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !address.contains(QLatin1Char(']'))) {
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
    return ImageSource::isLocalPath(text);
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
    return std::nullopt;
}

std::optional<QString> ServerAddress::validatePort(const std::optional<QString> &text)
{
    const QString port = text.value_or(QString()).trimmed();
    bool ok = false;
    const qlonglong value = isWholeNumber(port) ? port.toLongLong(&ok) : 0;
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
