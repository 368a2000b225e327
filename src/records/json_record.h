#pragma once

// The common machinery of the business records.
//
// A record lists its fields once, as an X-macro of (field, C++ type, JSON key):
//
//   #define VORDA_CIDADE_FIELDS(X) X(id, qint64, "id") X(nome, QString, "nome")
//
//   struct Cidade {
//       VORDA_CIDADE_FIELDS(VORDA_RECORD_FIELD)
//       VORDA_RECORD_JSON(Cidade)
//   };
//   // in the .cpp:
//   VORDA_DEFINE_RECORD_JSON(Cidade, VORDA_CIDADE_FIELDS)
//
// and the declaration, the reader, the writer and the key list all come from that one
// list, so a field cannot be missing from one of them. Every field is a std::optional.
//
// Field types and what the reader takes:
//   qint64                 any JSON number, a fraction cut toward zero
//   double                 any JSON number
//   QString                strings only
//   bool                   true or false only
//   vorda::records::Json   any value, kept as it came
//   std::vector<R>         an array, each element read with R::fromJson
//   std::vector<T>         an array of one of the plain kinds above, no nulls
//   R (a record)           an object, read with R::fromJson
// An absent key or null gives an absent field; keys that are no field are ignored;
// anything else fails the whole read with a RecordTypeError naming the key by its path
// from the outer record ("itens[3].valorUnitario"), so support can find the bad item.
// A whole number outside the 64-bit range is such an error too, never a clamped value.
// The writer emits every key in list order, absent fields as null; a decimal that is not
// finite fails the write with a RecordValueError (JSON has no such number, and null
// would read as "absent").

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vorda::records {

using Json = nlohmann::ordered_json;

// A JSON value of the wrong type under a record's key. `key` is the path from `record`
// down to the value: "id", "principal.numero", "itens[3].valorUnitario".
class RecordTypeError : public std::runtime_error {
public:
    RecordTypeError(std::string record, std::string key, std::string expected, std::string found);

    const std::string &record() const { return m_record; }
    const std::string &key() const { return m_key; }
    const std::string &expected() const { return m_expected; }
    const std::string &found() const { return m_found; }

    // The same error seen from `record`, whose member `step` ("itens[3]") held the value.
    RecordTypeError within(std::string record, const std::string &step) const;

private:
    std::string m_record;
    std::string m_key;
    std::string m_expected;
    std::string m_found;
};

// A field value that has no JSON form, met while writing a record.
class RecordValueError : public std::runtime_error {
public:
    RecordValueError(std::string record, std::string key, const std::string &problem);

    const std::string &record() const { return m_record; }
    const std::string &key() const { return m_key; }

private:
    std::string m_record;
    std::string m_key;
};

QString toQString(const std::string &utf8);
std::string toStdString(const QString &text);

namespace detail {

template <typename T>
concept JsonRecord = requires(const Json &j, const T &r) {
    { T::fromJson(j) } -> std::same_as<T>;
    { r.toJson() } -> std::same_as<Json>;
};

[[noreturn]] void typeError(const char *record, const char *key, const char *expected,
                            const Json &found);
// A whole number that does not fit in 64 bits.
[[noreturn]] void rangeError(const char *record, const char *key, const Json &found);
// Reads a nested record, naming the member `step` of `record` in a type error under it.
template <typename R>
R readNested(const Json &v, const char *record, const std::string &step)
{
    try {
        return R::fromJson(v);
    } catch (const RecordTypeError &error) {
        throw error.within(record, step);
    }
}
inline std::string indexed(const char *key, std::size_t index)
{
    return std::string(key) + "[" + std::to_string(index) + "]";
}

inline void readValue(const Json &v, std::optional<qint64> &out, const char *rec, const char *key)
{
    if (v.is_number_unsigned()) {
        // Above the 64-bit signed range a whole number cannot be held: a type error,
        // never a wrapped value.
        const std::uint64_t u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            out = static_cast<qint64>(u);
            return;
        }
        rangeError(rec, key, v);
    }
    if (v.is_number_integer()) {
        out = static_cast<qint64>(v.get<std::int64_t>());
        return;
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // A whole number below -2^63 arrives as a decimal (the parser gives up on it as an
        // integer) that rounds to exactly -2^63, so that value is refused too; -2^63 itself
        // arrives as an integer. 2^63 is the first value past the top of the range.
        if (std::isfinite(d) && d > -9223372036854775808.0 && d < 9223372036854775808.0) {
            out = static_cast<qint64>(d);
            return;
        }
        rangeError(rec, key, v);
    }
    typeError(rec, key, "integer", v);
}

inline void readValue(const Json &v, std::optional<double> &out, const char *rec, const char *key)
{
    if (!v.is_number())
        typeError(rec, key, "number", v);
    out = v.get<double>();
}

inline void readValue(const Json &v, std::optional<QString> &out, const char *rec, const char *key)
{
    if (!v.is_string())
        typeError(rec, key, "string", v);
    out = toQString(v.get_ref<const std::string &>());
}

inline void readValue(const Json &v, std::optional<bool> &out, const char *rec, const char *key)
{
    if (!v.is_boolean())
        typeError(rec, key, "boolean", v);
    out = v.get<bool>();
}

inline void readValue(const Json &v, std::optional<Json> &out, const char *, const char *)
{
    out = v;
}

template <JsonRecord R>
void readValue(const Json &v, std::optional<R> &out, const char *rec, const char *key)
{
    if (!v.is_object())
        typeError(rec, key, "object", v);
    out = readNested<R>(v, rec, key);
}

template <typename T>
    requires(!JsonRecord<T>)
void readValue(const Json &v, std::optional<std::vector<T>> &out, const char *rec, const char *key)
{
    if (!v.is_array())
        typeError(rec, key, "array", v);
    std::vector<T> items;
    items.reserve(v.size());
    for (const Json &element : v) {
        const std::string step = indexed(key, items.size());
        std::optional<T> item;
        if (!element.is_null())
            readValue(element, item, rec, step.c_str());
        if (!item)
            typeError(rec, step.c_str(), "array without nulls", element);
        items.push_back(std::move(*item));
    }
    out = std::move(items);
}

template <JsonRecord R>
void readValue(const Json &v, std::optional<std::vector<R>> &out, const char *rec, const char *key)
{
    if (!v.is_array())
        typeError(rec, key, "array", v);
    std::vector<R> items;
    items.reserve(v.size());
    for (const Json &element : v) {
        const std::string step = indexed(key, items.size());
        if (!element.is_object())
            typeError(rec, step.c_str(), "object", element);
        items.push_back(readNested<R>(element, rec, step));
    }
    out = std::move(items);
}

// Writers take the record and key they write for, to name them in a RecordValueError.
inline Json writeValue(const qint64 &v, const char *, const std::string &) { return v; }
[[noreturn]] void nonFiniteError(const char *record, const std::string &key, double value);
inline Json writeValue(const double &v, const char *rec, const std::string &key)
{
    if (!std::isfinite(v))
        nonFiniteError(rec, key, v);
    return v;
}
inline Json writeValue(const QString &v, const char *, const std::string &) { return toStdString(v); }
inline Json writeValue(const bool &v, const char *, const std::string &) { return v; }
inline Json writeValue(const Json &v, const char *, const std::string &) { return v; }

template <JsonRecord R>
Json writeValue(const R &v, const char *, const std::string &)
{
    return v.toJson();
}

template <typename T>
Json writeValue(const std::vector<T> &v, const char *rec, const std::string &key)
{
    Json list = Json::array();
    for (const T &item : v)
        list.push_back(writeValue(item, rec, key + "[" + std::to_string(list.size()) + "]"));
    return list;
}

// Outside a record's writer the value is named as a plain value.
template <typename T>
Json writeOptional(const std::optional<T> &v, const char *rec = "value", const char *key = "")
{
    return v ? writeValue(*v, rec, key) : Json(nullptr);
}

template <typename R>
using FieldReader = void (*)(R &, const Json &);

template <typename R>
using ReaderTable = std::unordered_map<std::string_view, FieldReader<R>>;

// Walks the object's members once, each found through the record's key table.
template <typename R>
R readRecord(const Json &json, const char *name, const ReaderTable<R> &table)
{
    if (!json.is_object())
        typeError(name, "", "object", json);
    R record{};
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.value().is_null())
            continue;
        const auto found = table.find(std::string_view(it.key()));
        if (found != table.end())
            found->second(record, it.value());
    }
    return record;
}

} // namespace detail

// Single values read and written outside a record's own reader and writer, with the same
// rules: a whole number's range, a type error naming the record and key.
//
// The value of `record`'s `key` read as T (qint64, double, QString, bool, Json or a
// record); null is absent.
template <typename T>
std::optional<T> readField(const Json &value, const char *record, const char *key)
{
    std::optional<T> out;
    if (!value.is_null())
        detail::readValue(value, out, record, key);
    return out;
}

// The value in its JSON form; absent is null.
template <typename T>
Json writeField(const std::optional<T> &value)
{
    return detail::writeOptional(value);
}

// A stored setting or reply value as a whole number: an integer in the 64-bit range, a
// decimal without fraction, or a text of one (blanks around it allowed); absent otherwise.
std::optional<qint64> wholeNumber(const Json &value);

// Fails with the RecordTypeError of `record`'s `key` holding `found` where `expected` belongs.
[[noreturn]] inline void fieldTypeError(const char *record, const char *key, const char *expected,
                                        const Json &found)
{
    detail::typeError(record, key, expected, found);
}

} // namespace vorda::records

// Declares one field inside a record's struct.
#define VORDA_RECORD_FIELD(name, type, key) std::optional<type> name{};

// Declares the JSON members of a record inside its struct.
#define VORDA_RECORD_JSON(Record)                                                               \
    static Record fromJson(const ::vorda::records::Json &json);                                 \
    ::vorda::records::Json toJson() const;                                                      \
    static const std::vector<std::string> &jsonKeys();

#define VORDA_RECORD_READER_ENTRY(name, type, key)                                              \
    {std::string_view(key), [](RecordType &r, const ::vorda::records::Json &v) {                \
         ::vorda::records::detail::readValue(v, r.name, recordName, key);                       \
     }},
#define VORDA_RECORD_WRITER_ENTRY(name, type, key)                                              \
    json.emplace(key, ::vorda::records::detail::writeOptional(name, recordName, key));
#define VORDA_RECORD_KEY_ENTRY(name, type, key) key,

// Defines fromJson, toJson and jsonKeys of a record from its field list.
#define VORDA_DEFINE_RECORD_JSON(Record, FIELDS)                                                \
    Record Record::fromJson(const ::vorda::records::Json &json)                                 \
    {                                                                                           \
        using RecordType = Record;                                                              \
        static constexpr const char *recordName = #Record;                                      \
        static const ::vorda::records::detail::ReaderTable<Record> table{                       \
            FIELDS(VORDA_RECORD_READER_ENTRY)};                                                 \
        return ::vorda::records::detail::readRecord<Record>(json, recordName, table);           \
    }                                                                                           \
    ::vorda::records::Json Record::toJson() const                                               \
    {                                                                                           \
        static constexpr const char *recordName = #Record;                                      \
        ::vorda::records::Json json = ::vorda::records::Json::object();                         \
        FIELDS(VORDA_RECORD_WRITER_ENTRY)                                                       \
        return json;                                                                            \
    }                                                                                           \
    const std::vector<std::string> &Record::jsonKeys()                                          \
    {                                                                                           \
        static const std::vector<std::string> keys{FIELDS(VORDA_RECORD_KEY_ENTRY)};             \
        return keys;                                                                            \
    }
