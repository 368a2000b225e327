/*
 * Holds the non-template part of the record machinery: the error types, text conversion, the
 * lenient whole-number reader and the functions that throw. The field readers in the header call
 * typeError and rangeError, and errors from nested records gain their outer path through within()
 * as they travel up. A failed write takes a separate path through RecordValueError.
 */
#include "records/json_record.h"

namespace vorda::records {

namespace {
std::string describe(const std::string &record, const std::string &key, const std::string &expected,
                     const std::string &found)
{
    // An empty key means the record itself was wrong, so no dot is added.
    std::string where = key.empty() ? record : record + "." + key;
    return "type error at " + where + ": expected " + expected + ", found " + found;
}
} // namespace

RecordTypeError::RecordTypeError(std::string record, std::string key, std::string expected,
                                 std::string found)
    : std::runtime_error(describe(record, key, expected, found))
    , m_record(std::move(record))
    , m_key(std::move(key))
    , m_expected(std::move(expected))
    , m_found(std::move(found))
{
}

RecordTypeError RecordTypeError::within(std::string record, const std::string &step) const
{
    // The path grows from the left: "valorUnitario" under step "itens[3]" becomes
    // "itens[3].valorUnitario". The inner record's name gives way to the outer one.
    return RecordTypeError(std::move(record), m_key.empty() ? step : step + "." + m_key, m_expected,
                           m_found);
}

RecordValueError::RecordValueError(std::string record, std::string key, const std::string &problem)
    : std::runtime_error("cannot write " + (key.empty() ? record : record + "." + key) + ": " + problem)
    , m_record(std::move(record))
    , m_key(std::move(key))
{
}

QString toQString(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toStdString(const QString &text)
{
    return text.toStdString();
}

std::optional<qint64> wholeNumber(const Json &value)
{
    // Unsigned comes first because is_number_integer() is also true for unsigned values, and
    // reading one above the signed maximum as qint64 would wrap.
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Unlike the field reader, this refuses fractions instead of cutting them: 3.0 gives 3,
        // 3.5 gives nothing. It also accepts a decimal of exactly -2^63.
        const double number = value.get<double>();
        // 2^63 is the first value past the top of the range.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        // The text " 42 " gives 42, while "4.0", an empty text or an overflowing number leaves ok
        // false.
        const qint64 number = toQString(value.get_ref<const std::string &>()).trimmed().toLongLong(&ok, 10);
        if (ok)
            return number;
    }
    return std::nullopt;
}

namespace detail {

void typeError(const char *record, const char *key, const char *expected, const Json &found)
{
    throw RecordTypeError(record, key, expected, found.type_name());
}

void rangeError(const char *record, const char *key, const Json &found)
{
    // The value is dumped because its type name would just say "number", which hides the cause.
    throw RecordTypeError(record, key, "integer within the 64-bit range",
                          "out-of-range number " + found.dump());
}

void nonFiniteError(const char *record, const std::string &key, double value)
{
    // NaN is tested first since it compares false with 0 and would be reported as -infinity.
    throw RecordValueError(record, key,
                           std::string("a decimal that is not finite (") + (std::isnan(value) ? "NaN" : value > 0 ? "+infinity" : "-infinity")
                               + ") has no JSON form");
}

} // namespace detail
} // namespace vorda::records
