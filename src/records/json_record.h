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
// anything else fails the whole read with a RecordTypeError naming the key.
// The writer emits every key in list order, absent fields as null.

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

// A JSON value of the wrong type under a record's key.
class RecordTypeError : public std::runtime_error {
public:
    RecordTypeError(std::string record, std::string key, std::string expected, std::string found);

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
        typeError(rec, key, "integer", v);
    }
    if (v.is_number_integer()) {
        out = static_cast<qint64>(v.get<std::int64_t>());
        return;
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // -2^63 is exact in a double; 2^63 is the first value past the range.
        if (std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
            out = static_cast<qint64>(d);
            return;
        }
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
    out = R::fromJson(v);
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
        std::optional<T> item;
        if (!element.is_null())
            readValue(element, item, rec, key);
        if (!item)
            typeError(rec, key, "array without nulls", element);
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
        if (!element.is_object())
            typeError(rec, key, "array of objects", element);
        items.push_back(R::fromJson(element));
    }
    out = std::move(items);
}

inline Json writeValue(const qint64 &v) { return v; }
inline Json writeValue(const double &v) { return v; }
inline Json writeValue(const QString &v) { return toStdString(v); }
inline Json writeValue(const bool &v) { return v; }
inline Json writeValue(const Json &v) { return v; }

template <JsonRecord R>
Json writeValue(const R &v)
{
    return v.toJson();
}

template <typename T>
Json writeValue(const std::vector<T> &v)
{
    Json list = Json::array();
    for (const T &item : v)
        list.push_back(writeValue(item));
    return list;
}

template <typename T>
Json writeOptional(const std::optional<T> &v)
{
    return v ? writeValue(*v) : Json(nullptr);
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
    json.emplace(key, ::vorda::records::detail::writeOptional(name));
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
        ::vorda::records::Json json = ::vorda::records::Json::object();                         \
        FIELDS(VORDA_RECORD_WRITER_ENTRY)                                                       \
        return json;                                                                            \
    }                                                                                           \
    const std::vector<std::string> &Record::jsonKeys()                                          \
    {                                                                                           \
        static const std::vector<std::string> keys{FIELDS(VORDA_RECORD_KEY_ENTRY)};             \
        return keys;                                                                            \
    }
