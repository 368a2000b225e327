#pragma once

// Checks of a record's wire form against its documented field list, written as text
// ("id:i descricao:s valor:d ativo:b"; i integer, d decimal, s text, b flag) so the test
// states the expected shape independently of the record's own field list.

#include "records/json_record.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace vorda::test {

struct FieldShape {
    std::string key;
    char kind;
};

inline std::vector<FieldShape> parseShape(const char *shape)
{
    std::vector<FieldShape> fields;
    for (const QString &word : QString::fromLatin1(shape).simplified().split(u' ')) {
        const auto parts = word.split(u':');
        fields.push_back({parts[0].toStdString(), parts[1].at(0).toLatin1()});
    }
    return fields;
}

// A distinct, typed value per position. Integers exceed 32 bits and texts carry accents,
// so a narrowing or re-encoding shows up.
inline records::Json sampleValue(char kind, int index)
{
    switch (kind) {
    case 'i':
        return std::int64_t(5'000'000'000) + index;
    case 'd':
        return index + 0.25;
    case 's':
        return "Açaí nº " + std::to_string(index);
    default:
        return index % 2 == 0;
    }
}

// A value of a JSON kind the field must refuse.
inline records::Json wrongValue(char kind)
{
    switch (kind) {
    case 'i':
    case 'd':
        return "12";
    case 's':
        return 12;
    default:
        return 1;
    }
}

inline records::Json fullSample(const std::vector<FieldShape> &shape)
{
    records::Json json = records::Json::object();
    for (size_t i = 0; i < shape.size(); ++i)
        json[shape[i].key] = sampleValue(shape[i].kind, int(i));
    return json;
}

inline std::vector<std::string> keysOf(const records::Json &json)
{
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// One record type seen through its wire form, so a data table can walk several types.
struct RecordWire {
    const char *shape;
    std::function<records::Json(const records::Json &)> readThenWrite;
    std::function<std::vector<std::string>()> jsonKeys;
};

// A failed read comes back as a JSON text so one bad record does not end the whole run.
template <typename R>
RecordWire wireOf(const char *shape)
{
    return {shape, [](const records::Json &j) { return R::fromJson(j).toJson(); },
            [] { return R::jsonKeys(); }};
}

inline records::Json readThenWriteOrReason(const RecordWire &wire, const records::Json &json)
{
    try {
        return wire.readThenWrite(json);
    } catch (const std::exception &e) {
        return std::string("read failed: ") + e.what();
    }
}

// The written value of one key, or the reason the read failed.
inline records::Json writtenField(const RecordWire &wire, const records::Json &json,
                                  const std::string &key)
{
    const records::Json written = readThenWriteOrReason(wire, json);
    return written.is_object() ? written.value(key, records::Json("key missing")) : written;
}

inline QString describe(const std::vector<std::string> &keys)
{
    QStringList words;
    for (const auto &key : keys)
        words << QString::fromStdString(key);
    return words.join(u' ');
}

inline bool hasKind(const records::Json &value, char kind)
{
    switch (kind) {
    case 'i':
        return value.is_number_integer();
    case 'd':
        return value.is_number_float();
    case 's':
        return value.is_string();
    default:
        return value.is_boolean();
    }
}

// The checks below return an empty text when they pass, else what went wrong.

// The key list and the writer of an empty record give every documented key in order, as null.
inline QString checkKeysInOrder(const RecordWire &wire, size_t documentedCount)
{
    std::vector<std::string> expected;
    for (const auto &field : parseShape(wire.shape))
        expected.push_back(field.key);
    if (expected.size() != documentedCount)
        return QStringLiteral("the shape lists %1 keys").arg(expected.size());
    if (wire.jsonKeys() != expected)
        return "jsonKeys: " + describe(wire.jsonKeys());
    const records::Json written = readThenWriteOrReason(wire, records::Json::object());
    if (!written.is_object())
        return QString::fromStdString(written.dump());
    if (keysOf(written) != expected)
        return "written: " + describe(keysOf(written));
    for (const auto &value : written) {
        if (!value.is_null())
            return QString::fromStdString("not null: " + written.dump());
    }
    return {};
}

// Every field survives a read and a write with its value and JSON kind; the writer keeps the
// documented order whatever order the server used, and drops keys that are no field.
inline QString checkEveryFieldRoundTrips(const RecordWire &wire)
{
    const auto shape = parseShape(wire.shape);
    const records::Json sample = fullSample(shape);
    const records::Json written = readThenWriteOrReason(wire, sample);
    if (written.dump() != sample.dump())
        return QString::fromStdString("written " + written.dump());
    for (size_t i = 0; i < shape.size(); ++i) {
        if (!hasKind(written[shape[i].key], shape[i].kind))
            return QString::fromStdString("kind of " + shape[i].key);
    }
    records::Json shuffled = records::Json::object();
    shuffled["campoDesconhecido"] = {{"x", 1}};
    for (auto it = shape.rbegin(); it != shape.rend(); ++it)
        shuffled[it->key] = sample[it->key];
    const records::Json reordered = readThenWriteOrReason(wire, shuffled);
    if (reordered.dump() != sample.dump())
        return QString::fromStdString("from reversed keys " + reordered.dump());
    return {};
}

// Each field refuses a value of another JSON kind, naming its key; null reads as absent;
// integers cut fractions toward zero and decimals take whole numbers as decimals.
inline QString checkTypeRulesPerField(const RecordWire &wire)
{
    const auto shape = parseShape(wire.shape);
    const records::Json sample = fullSample(shape);
    for (const auto &field : shape) {
        records::Json wrong = sample;
        wrong[field.key] = wrongValue(field.kind);
        try {
            wire.readThenWrite(wrong);
            return QString::fromStdString(field.key + " took a value of the wrong kind");
        } catch (const records::RecordTypeError &e) {
            if (e.key() != field.key)
                return QString::fromStdString(field.key + " failed naming " + e.key());
        } catch (const std::exception &e) {
            return QString::fromStdString(field.key + " failed with " + e.what());
        }

        records::Json nulled = sample;
        nulled[field.key] = nullptr;
        const records::Json fromNull = writtenField(wire, nulled, field.key);
        if (!fromNull.is_null())
            return QString::fromStdString(field.key + " null gave " + fromNull.dump());

        records::Json loose = sample;
        if (field.kind == 'i') {
            loose[field.key] = -2.7;
            const auto read = writtenField(wire, loose, field.key);
            if (!read.is_number_integer() || read.get<std::int64_t>() != -2)
                return QString::fromStdString(field.key + " read -2.7 as " + read.dump());
        } else if (field.kind == 'd') {
            loose[field.key] = 3;
            const auto read = writtenField(wire, loose, field.key);
            if (!read.is_number_float() || read.get<double>() != 3.0)
                return QString::fromStdString(field.key + " read 3 as " + read.dump());
        }
    }
    return {};
}

} // namespace vorda::test
