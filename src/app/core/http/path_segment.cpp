/*
 * Checks ids before they are joined into a request path: isPlainPathSegment() decides, and
 * requirePathSegment() turns a refusal into an exception that quotes the start of the value.
 */
#include "app/core/http/path_segment.h"

namespace vorda {

bool isPlainPathSegment(QStringView value)
{
    // The dots are allowed characters, so these two names need their own test: in a path they mean
    // the current and the parent folder.
    if (value.isEmpty() || value == u"." || value == u"..")
        return false;
    for (const QChar c : value) {
        // Compared as UTF-16 units against ASCII ranges, so "é" and both halves of a surrogate
        // pair are refused, which a Unicode letter test would not do.
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '-' || u == '_' || u == '.' || u == '~';
        if (!plain)
            return false;
    }
    return true;
}

namespace {
std::string describe(const QString &value)
{
    // Enough to recognise the value in a report, not a whole body pasted into it.
    QString shown = value.left(40);
    if (value.size() > 40)
        shown += QStringLiteral("...");
    return QStringLiteral("Identificador inválido para o endereço do servidor: \"%1\"")
        .arg(shown)
        .toStdString();
}
} // namespace

InvalidPathSegment::InvalidPathSegment(const QString &value) : std::invalid_argument(describe(value))
{
}

QString requirePathSegment(const QString &value)
{
    if (!isPlainPathSegment(value))
        throw InvalidPathSegment(value);
    return value;
}

} // namespace vorda
