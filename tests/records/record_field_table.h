/*
 * recordTable() hides a record type behind function objects, so the checks see only JSON going in
 * and JSON coming out. Each check takes its keys and kinds from the table, passes values through
 * readThenWrite and reports mismatches with Qt Test macros. By default those macros return from
 * the function they stand in, so a check stops at its first failure while its caller carries on.
 */
#pragma once

// Checks shared by the record tests: each record's field table, written out here by hand
// from the back office's documentation, against what the record reads and writes.

#include "records/json_record.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vorda::test {

using records::Json;
using records::RecordTypeError;

enum class FieldKind { integer, decimal, text, flag, raw };

struct FieldRow {
    std::string key;
    FieldKind kind;
};

// The order of fields matters: it is the key order that the written JSON must have.
struct RecordTable {
    std::vector<FieldRow> fields;
    std::function<Json(const Json &)> readThenWrite;
    std::function<Json()> writeEmpty;
    std::function<std::vector<std::string>()> jsonKeys;
};

// R needs a default constructor, toJson(), and static fromJson() and jsonKeys(). The lambdas
// capture nothing, so the table depends on no local of this call.
template <typename R>
RecordTable recordTable(std::vector<FieldRow> fields)
{
    return RecordTable{std::move(fields), [](const Json &json) { return R::fromJson(json).toJson(); },
                       [] { return R{}.toJson(); }, [] { return R::jsonKeys(); }};
}

// Keys come in the object's iteration order, so the order checks rely on Json keeping insertion
// order.
inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

inline QStringList keysOf(const std::vector<std::string> &list)
{
    QStringList keys;
    for (const auto &key : list)
        keys.append(QString::fromStdString(key));
    return keys;
}

inline QStringList keysOf(const std::vector<FieldRow> &fields)
{
    QStringList keys;
    for (const auto &f : fields)
        keys.append(QString::fromStdString(f.key));
    return keys;
}

// A value of the field's kind, different for every position.
inline Json sampleValue(FieldKind kind, int position)
{
    // Position 3 gives 1003, 3.25, "texto 3" or false. Flags can only alternate, so two flags an
    // even distance apart share a value. The 0.25 keeps a decimal from being whole, so a cut to an
    // integer shows.
    switch (kind) {
    case FieldKind::integer:
        return 1000 + position;
    case FieldKind::decimal:
        return position + 0.25;
    case FieldKind::text:
        return "texto " + std::to_string(position);
    case FieldKind::flag:
        return position % 2 == 0;
    case FieldKind::raw:
        return Json{{"posicao", position}, {"lista", {1, "a"}}};
    }
    return nullptr;
}

// Values a field of that kind must refuse.
inline std::vector<Json> wrongValues(FieldKind kind)
{
    switch (kind) {
    case FieldKind::integer:
    // Numbers with or without a fraction are left out for both kinds, because the readers convert
    // them; checkTypeRules() tests that conversion.
    case FieldKind::decimal:
        return {"1", true, Json::array({1}), Json::object()};
    case FieldKind::text:
        return {7, 7.5, false, Json::array({"a"}), Json::object()};
    case FieldKind::flag:
        return {1, 0, "true", Json::object()};
    case FieldKind::raw:
        return {};
    }
    return {};
}

// The writer of an empty record emits exactly the table's keys, in order, all null.
inline void checkWriterKeys(const RecordTable &table, int expectedCount)
{
    // The count is stated apart from the table, so a key missing from both the table and the
    // record still fails.
    QCOMPARE(int(table.fields.size()), expectedCount);
    const auto expected = keysOf(table.fields);
    // A default-built record and one read from {} must write the same thing.
    for (const Json &written : {table.writeEmpty(), table.readThenWrite(Json::object())}) {
        QCOMPARE(keysOf(written), expected);
        for (const auto &[key, value] : written.items())
            QVERIFY2(value.is_null(), key.c_str());
    }
    QCOMPARE(keysOf(table.jsonKeys()), expected);
}

// Every field set to a value of its kind, sent in reverse order with keys the record does
// not know mixed in, comes back in table order with the same values and types.
inline void checkEveryFieldRoundTrips(const RecordTable &table)
{
    Json expected = Json::object();
    for (size_t i = 0; i < table.fields.size(); ++i)
        expected[table.fields[i].key] = sampleValue(table.fields[i].kind, int(i));

    // For fields a, b this sends b, desconhecida_b, a, desconhecida_a, and the result must be a,
    // b; a writer that echoed the input order would fail.
    Json sent = Json::object();
    for (auto it = table.fields.rbegin(); it != table.fields.rend(); ++it) {
        sent[it->key] = expected[it->key];
        sent["desconhecida_" + it->key] = "ignorar";
    }
    // Comparing the dumped text covers order, values and number kinds at once: 3 and 3.0 differ as
    // text.
    QCOMPARE(QString::fromStdString(table.readThenWrite(sent).dump()),
             QString::fromStdString(expected.dump()));
}

// The type rules of the readers, field by field.
inline void checkTypeRules(const RecordTable &table)
{
    for (const auto &field : table.fields) {
        const QByteArray where = QByteArray::fromStdString(field.key);
        // Reads an object holding this one key. The marker text is not null, so a key the writer
        // leaves out cannot pass the null check below. A RecordTypeError passes through to the
        // caller.
        auto readOne = [&](const Json &value) {
            const Json written = table.readThenWrite(Json{{field.key, value}});
            return written.contains(field.key) ? written.at(field.key) : Json("<not written>");
        };
        for (const Json &wrong : wrongValues(field.kind)) {
            try {
                // The result is dropped because the throw is what counts, and the error must name
                // this field's key.
                readOne(wrong);
                QFAIL(QByteArray(where + " took " + QByteArray::fromStdString(wrong.dump())));
            } catch (const RecordTypeError &e) {
                QCOMPARE(QString::fromStdString(e.key()), QString::fromStdString(field.key));
            }
        }
        QVERIFY2(readOne(nullptr).is_null(), where);
        switch (field.kind) {
        case FieldKind::integer: {
            // Both signs are tried because rounding down would also give 2 for 2.7, but -3 for
            // -2.7.
            const Json cut = readOne(2.7);
            QVERIFY2(cut.is_number_integer() && cut.get<qint64>() == 2, where);
            QCOMPARE(readOne(-2.7).get<qint64>(), qint64(-2));
            QCOMPARE(readOne(12.0).dump(), std::string("12"));
            break;
        }
        case FieldKind::decimal:
            // The kind is checked apart from the value, since get<double>() would convert an
            // integer 10 as well.
            QVERIFY2(readOne(10).is_number_float(), where);
            QCOMPARE(readOne(10).get<double>(), 10.0);
            QCOMPARE(readOne(-0.5).get<double>(), -0.5);
            break;
        case FieldKind::text:
            QCOMPARE(readOne("007").dump(), std::string("\"007\""));
            QCOMPARE(readOne("").dump(), std::string("\"\""));
            break;
        case FieldKind::flag:
            QCOMPARE(readOne(false).dump(), std::string("false"));
            break;
        case FieldKind::raw:
            // Raw values must come back unconverted, "07" as text and 7 as a number, with members
            // in the order sent, b before a.
            for (const Json &any : {Json("07"), Json(7), Json(true), Json::array({1, "x"}),
                                    Json{{"b", 1}, {"a", 2}}})
                QCOMPARE(readOne(any).dump(), any.dump());
            break;
        }
    }
}

} // namespace vorda::test
