#include "app/core/values/decimal_reader.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace vorda {

std::optional<double> DecimalReader::read(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    // std::from_chars takes no "+" sign; one before a digit or point is dropped here.
    if (plain.startsWith(QLatin1Char('+'))) {
        plain.remove(0, 1);
        if (plain.startsWith(QLatin1Char('+')) || plain.startsWith(QLatin1Char('-')))
            return std::nullopt;
    }
    if (plain.isEmpty())
        return std::nullopt;
    for (const QChar c : std::as_const(plain)) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const QByteArray bytes = plain.toLatin1();
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    double value = 0;
    // std::from_chars never looks at the locale, and only the general decimal form
    // (no hexadecimal) is taken.
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace vorda
