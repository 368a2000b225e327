#include "app/core/http/query_component.h"

#include <QUrl>

namespace vorda {

QString encodeQueryComponent(const QString &value)
{
    // toPercentEncoding keeps exactly the unreserved characters and encodes the blank as
    // "%20", which no other character encodes to.
    QByteArray encoded = QUrl::toPercentEncoding(value);
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

} // namespace vorda
