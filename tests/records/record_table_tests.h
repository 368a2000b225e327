#pragma once

// The checks every record test runs on each of its records, against a table of the record's
// keys and kinds written out by hand from the back office's documentation. The tables never
// come from the record's own field list, so a key that is missing, renamed, retyped or out of
// place shows.
//
// A record test derives its test class from RecordTableTests, hands it its tables and adds
// its own cases (realistic replies, the record's helpers). The slots below need their moc
// output in the test program, so the test's source ends with
//   #include "tst_<name>.moc"
//   #include "moc_record_table_tests.cpp"

#include "records/json_record.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorda::test {

using records::Json;
using records::RecordTypeError;

enum class FieldKind { integer, decimal, text, flag, raw, list };

struct FieldRow {
    std::string key;
    FieldKind kind;
};

// Reads "id:i descricao:t valor:d ativo:b extra:r itens:L", in wire order: i integer,
// d decimal, t text, b flag, r any JSON value kept as it came, L list of records.
inline std::vector<FieldRow> parseFields(const char *text)
{
    std::vector<FieldRow> fields;
    for (const QString &word : QString::fromLatin1(text).simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(u':');
        const QString kinds = QStringLiteral("idtbrL");
        const qsizetype kind = parts.size() == 2 && parts[1].size() == 1 ? kinds.indexOf(parts[1]) : -1;
        if (parts[0].isEmpty() || kind < 0)
            qFatal("bad entry in a record's key table: %s", qPrintable(word));
        fields.push_back({parts[0].toStdString(), FieldKind(kind)});
    }
    return fields;
}

// One record type as the checks see it.
struct RecordTable {
    std::string name; // as the record names itself in its errors
    int documentedCount;
    std::vector<FieldRow> fields;
    std::map<std::string, std::string> listElements; // list key -> its elements' record
    std::function<Json(const Json &)> readThenWrite;
    std::function<Json()> writeEmpty;
    std::function<std::vector<std::string>()> jsonKeys;
};

// The documented count is written beside the table so a key lost from both still shows.
template <typename R>
RecordTable recordTable(std::string name, int documentedCount, const char *fields,
                        std::map<std::string, std::string> listElements = {})
{
    return {std::move(name),
            documentedCount,
            parseFields(fields),
            std::move(listElements),
            [](const Json &json) { return R::fromJson(json).toJson(); },
            [] { return R{}.toJson(); },
            [] { return R::jsonKeys(); }};
}

inline QString dumped(const Json &json)
{
    return QString::fromStdString(json.dump());
}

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
    for (const auto &field : fields)
        keys.append(QString::fromStdString(field.key));
    return keys;
}

// Values a field of that kind must refuse.
inline std::vector<Json> wrongValues(FieldKind kind)
{
    switch (kind) {
    case FieldKind::integer:
        return {"1", "12", true, Json::array({1}), Json::object()};
    case FieldKind::decimal:
        return {"1", "12", "1,5", true, Json::array({1}), Json::object()};
    case FieldKind::text:
        return {7, 12, 7.5, false, Json::array({"a"}), Json::object()};
    case FieldKind::flag:
        return {1, 0, "true", "false", Json::object()};
    case FieldKind::raw:
        return {};
    case FieldKind::list:
        return {5, "x", Json::object(), Json::array({5}), Json::array({nullptr})};
    }
    return {};
}

// Whether a written value has the JSON kind of its field (a raw field keeps the kind it was sent).
inline bool hasKind(const Json &value, FieldKind kind, const Json &sent)
{
    switch (kind) {
    case FieldKind::integer:
        return value.is_number_integer();
    case FieldKind::decimal:
        return value.is_number_float();
    case FieldKind::text:
        return value.is_string();
    case FieldKind::flag:
        return value.is_boolean();
    case FieldKind::raw:
        return value.type() == sent.type();
    case FieldKind::list:
        return value.is_array();
    }
    return false;
}

// The record's written form after reading json; a failed read is a test failure, reported
// with the reason, and gives nothing.
inline std::optional<Json> readBack(const RecordTable &table, const Json &json)
{
    try {
        return table.readThenWrite(json);
    } catch (const std::exception &e) {
        const std::string why = table.name + " did not read " + json.dump() + ": " + e.what();
        QTest::qFail(why.c_str(), __FILE__, __LINE__);
        return std::nullopt;
    }
}

class RecordTableTests : public QObject {
    Q_OBJECT

public:
    explicit RecordTableTests(std::vector<RecordTable> tables)
        : m_tables(std::move(tables))
    {
    }

protected:
    const RecordTable &table(const std::string &name) const
    {
        for (const RecordTable &t : m_tables) {
            if (t.name == name)
                return t;
        }
        qFatal("no key table for %s", name.c_str());
    }

    // Every field of the record set to a value of its kind, distinct per field. Samples differ
    // in every value and flip every flag; integers exceed 32 bits and texts carry accents, so
    // a narrowing or a re-encoding shows; raw fields get zero-padded text (sample 1),
    // numbers (2) and nested objects (3); lists hold two filled elements.
    Json sample(const std::string &record, int number) const
    {
        const RecordTable &t = table(record);
        Json json = Json::object();
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const FieldRow &f = t.fields[i];
            const int p = int(i);
            switch (f.kind) {
            case FieldKind::integer:
                json[f.key] = std::int64_t(5'000'000'000) + number * 100'000 + p;
                break;
            case FieldKind::decimal:
                json[f.key] = number * 1000 + p + 0.25;
                break;
            case FieldKind::text:
                json[f.key] = "Açaí nº " + std::to_string(p) + " " + f.key + " " + std::to_string(number);
                break;
            case FieldKind::flag:
                json[f.key] = (p + number) % 2 == 0;
                break;
            case FieldKind::raw:
                if ((number - 1) % 3 == 0)
                    json[f.key] = "000" + std::to_string(100 + p);
                else if ((number - 1) % 3 == 1)
                    json[f.key] = 100 + p;
                else
                    json[f.key] = Json{{"id", p},
                                       {"razaoSocial", "Bar do Zé Ltda"},
                                       {"cidade", {{"nome", "Belo Horizonte"}, {"uf", "MG"}}},
                                       {"lista", {1, "a", nullptr}}};
                break;
            case FieldKind::list: {
                const auto element = t.listElements.find(f.key);
                if (element == t.listElements.end())
                    qFatal("no element record for the list %s.%s", t.name.c_str(), f.key.c_str());
                Json list = Json::array();
                for (int k = 1; k <= 2; ++k)
                    list.push_back(sample(element->second, number * 10 + k));
                json[f.key] = list;
                break;
            }
            }
        }
        return json;
    }

private Q_SLOTS:
    // The key list, the writer of an empty record and the writer after reading {} give every
    // documented key in order, as null.
    void writerEmitsEveryKeyInTableOrder_data() { addRecordRows(); }
    void writerEmitsEveryKeyInTableOrder()
    {
        const RecordTable &t = fetchedTable();
        QCOMPARE(int(t.fields.size()), t.documentedCount);
        const QStringList expected = keysOf(t.fields);
        QCOMPARE(keysOf(t.jsonKeys()), expected);
        const auto fromEmpty = readBack(t, Json::object());
        if (!fromEmpty)
            return;
        for (const Json &written : {t.writeEmpty(), *fromEmpty}) {
            QCOMPARE(keysOf(written), expected);
            for (auto it = written.begin(); it != written.end(); ++it)
                QVERIFY2(it.value().is_null(), it.key().c_str());
        }
    }

    // Every field comes back with its value and JSON kind: read in order, read from the
    // reverse order with unknown keys mixed in (written back in table order, unknown keys
    // gone), and read again from the written JSON text.
    void everyFieldRoundTrips_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("sampleNumber");
        for (const RecordTable &t : m_tables) {
            for (int number = 1; number <= 3; ++number)
                QTest::addRow("%s sample %d", t.name.c_str(), number) << QString::fromStdString(t.name) << number;
        }
    }
    void everyFieldRoundTrips()
    {
        QFETCH(int, sampleNumber);
        const RecordTable &t = fetchedTable();
        const Json expected = sample(t.name, sampleNumber);

        Json shuffled = Json::object();
        shuffled["campoDesconhecido"] = {{"x", 1}};
        for (auto it = t.fields.rbegin(); it != t.fields.rend(); ++it) {
            shuffled[it->key] = expected[it->key];
            shuffled["desconhecida_" + it->key] = "ignorar";
        }

        for (const Json &sent : {expected, shuffled}) {
            const auto written = readBack(t, sent);
            if (!written)
                return;
            for (const FieldRow &f : t.fields) {
                const Json value = written->value(f.key, Json("<not written>"));
                QVERIFY2(hasKind(value, f.kind, expected[f.key]),
                         qPrintable(QString::fromStdString(f.key + " written as " + value.dump())));
            }
            QCOMPARE(dumped(*written), dumped(expected));

            const auto again = readBack(t, Json::parse(written->dump()));
            if (!again)
                return;
            QCOMPARE(dumped(*again), dumped(expected));
        }
    }

    // A value of another JSON kind under any typed key fails the whole read, alone or among
    // good values, naming the record and the key.
    void wrongKindFailsNamingTheKey_data() { addRecordRows(); }
    void wrongKindFailsNamingTheKey()
    {
        const RecordTable &t = fetchedTable();
        const Json full = sample(t.name, 1);
        for (const FieldRow &f : t.fields) {
            for (const Json &wrong : wrongValues(f.kind)) {
                Json alone = Json::object();
                alone[f.key] = wrong;
                Json amongGood = full;
                amongGood[f.key] = wrong;
                for (const Json &input : {alone, amongGood}) {
                    const std::string what = f.key + " given " + wrong.dump();
                    try {
                        t.readThenWrite(input);
                        QFAIL((what + " was read").c_str());
                    } catch (const RecordTypeError &e) {
                        // A bad element of a list is named by its place: "faturas[0]".
                        const bool named = e.key() == f.key || e.key().starts_with(f.key + "[");
                        QVERIFY2(named, (what + " failed naming " + e.key()).c_str());
                        QVERIFY2(e.record() == t.name, (what + " failed naming record " + e.record()).c_str());
                    } catch (const std::exception &e) {
                        QFAIL((what + " failed with " + e.what()).c_str());
                    }
                }
            }
        }
    }

    // A null or missing value reads as absent and is written as null, alone or among values,
    // leaving the other fields as they were.
    void nullReadsAsAbsent_data() { addRecordRows(); }
    void nullReadsAsAbsent()
    {
        const RecordTable &t = fetchedTable();
        const Json full = sample(t.name, 1);
        for (const FieldRow &f : t.fields) {
            Json nulled = full;
            nulled[f.key] = nullptr;
            Json missing = full;
            missing.erase(f.key);
            Json alone = Json::object();
            alone[f.key] = nullptr;
            for (const Json &sent : {nulled, missing, alone}) {
                const auto written = readBack(t, sent);
                if (!written)
                    return;
                QVERIFY2(written->contains(f.key) && written->at(f.key).is_null(), f.key.c_str());
            }
            const auto fromNulled = readBack(t, nulled);
            if (!fromNulled)
                return;
            QCOMPARE(dumped(*fromNulled), dumped(nulled));
        }
    }

    // What each kind takes besides its plain form: integers cut fractions toward zero and
    // write whole numbers, decimals take whole numbers as decimals, texts keep leading zeros
    // and emptiness, raw fields keep any value with its member order, lists may be empty.
    void acceptedFormsPerKind_data() { addRecordRows(); }
    void acceptedFormsPerKind()
    {
        const RecordTable &t = fetchedTable();
        const Json full = sample(t.name, 1);
        std::vector<std::pair<Json, std::string>> forms; // sent, written as
        for (const FieldRow &f : t.fields) {
            switch (f.kind) {
            case FieldKind::integer:
                forms = {{2.7, "2"}, {-2.7, "-2"}, {12.0, "12"}};
                break;
            case FieldKind::decimal:
                forms = {{10, "10.0"}, {3, "3.0"}, {-0.5, "-0.5"}};
                break;
            case FieldKind::text:
                forms = {{"007", R"("007")"}, {"", R"("")"}};
                break;
            case FieldKind::flag:
                forms = {{false, "false"}, {true, "true"}};
                break;
            case FieldKind::raw:
                forms = {{"07", R"("07")"},
                         {7, "7"},
                         {7.5, "7.5"},
                         {true, "true"},
                         {Json::array({1, "x", nullptr}), R"([1,"x",null])"},
                         {Json{{"b", 1}, {"a", 2}}, R"({"b":1,"a":2})"}};
                break;
            case FieldKind::list:
                forms = {{Json::array(), "[]"}};
                break;
            }
            for (const auto &[sent, writtenAs] : forms) {
                const auto read = readOne(t, full, f.key, sent);
                if (!read)
                    return;
                QVERIFY2(read->dump() == writtenAs,
                         qPrintable(QString::fromStdString(f.key + " read " + sent.dump() + " as " + read->dump())));
            }
        }
    }

    void readerTakesOnlyObjects_data() { addRecordRows(); }
    void readerTakesOnlyObjects()
    {
        const RecordTable &t = fetchedTable();
        for (const Json &notAnObject : {Json::array(), Json(nullptr), Json("x"), Json(7), Json(true)}) {
            try {
                t.readThenWrite(notAnObject);
                QFAIL(qPrintable(QString::fromStdString("read " + notAnObject.dump())));
            } catch (const RecordTypeError &e) {
                QCOMPARE(QString::fromStdString(e.record()), QString::fromStdString(t.name));
            }
        }
    }

private:
    void addRecordRows() const
    {
        QTest::addColumn<QString>("record");
        for (const RecordTable &t : m_tables)
            QTest::newRow(t.name.c_str()) << QString::fromStdString(t.name);
    }

    const RecordTable &fetchedTable() const
    {
        QFETCH(QString, record);
        return table(record.toStdString());
    }

    // The written value of one field sent alone and sent among the other fields' values
    // (full); both reads must agree and leave every other field as sent (null when alone).
    static std::optional<Json> readOne(const RecordTable &t, const Json &full, const std::string &key,
                                       const Json &value)
    {
        Json alone = Json::object();
        alone[key] = value;
        Json amongOthers = full;
        amongOthers[key] = value;
        const auto fromAlone = readBack(t, alone);
        const auto fromAmong = fromAlone ? readBack(t, amongOthers) : std::nullopt;
        if (!fromAlone || !fromAmong)
            return std::nullopt;
        const auto fail = [&](const std::string &why) {
            QTest::qFail((key + " given " + value.dump() + ": " + why).c_str(), __FILE__, __LINE__);
            return std::nullopt;
        };
        if (keysOf(*fromAlone) != keysOf(t.fields) || keysOf(*fromAmong) != keysOf(t.fields))
            return fail("keys written out of table order");
        for (const FieldRow &f : t.fields) {
            if (f.key == key)
                continue;
            if (!fromAlone->at(f.key).is_null())
                return fail("sent alone, also wrote " + f.key);
            if (fromAmong->at(f.key).dump() != full.at(f.key).dump())
                return fail("changed " + f.key + " to " + fromAmong->at(f.key).dump());
        }
        if (fromAlone->at(key).dump() != fromAmong->at(key).dump())
            return fail("read as " + fromAlone->at(key).dump() + " alone but as "
                        + fromAmong->at(key).dump() + " among others");
        return fromAlone->at(key);
    }

    std::vector<RecordTable> m_tables;
};

} // namespace vorda::test
