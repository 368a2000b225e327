/*
 * Checks the byte form of stored values, the adapter that turns a ProdutoGrupo into such bytes and
 * back, and the typed box that keeps these records in an SQLite file. The lower tests work on byte
 * arrays alone; the box tests add groups, close the store and read again, which forces a load from
 * the file through the registered adapter. Damaged input is made with a hand-written record
 * builder and, for boxes, inserted straight into the records table. That insertion is done while
 * the store is closed, so the next read has to load the planted row.
 */
#include "app/core/store/produto_grupo_adapter.h"
#include "app/core/store/store.h"
#include "app/core/store/store_bytes.h"
#include "app/core/store/sync_repository.h"

#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace vorda;
using records::Json;
using records::RecordTypeError;

namespace {

// A stored record built by hand: the count byte, then (index, value) pairs.
QByteArray record(int count, const std::vector<std::pair<int, Json>> &fields)
{
    // The count is written as given and not taken from the number of pairs, so a test can make a
    // record that promises more than it holds: count 2 with one pair gives a short record.
    StoreByteWriter writer;
    writer.writeByte(static_cast<quint8>(count));
    for (const auto &[index, value] : fields) {
        writer.writeByte(static_cast<quint8>(index));
        writer.writeValue(value);
    }
    return writer.bytes();
}

ProdutoGrupo readGroup(const QByteArray &bytes)
{
    // The reader's end is not checked here, so callers learn only about the fields that were
    // loaded.
    StoreByteReader reader(bytes);
    return ProdutoGrupoAdapter().readGroup(reader);
}

QString jsonText(const ProdutoGrupo &group)
{
    // Comparing the text covers all four fields at once, with an absent one showing as null.
    return QString::fromStdString(group.toJson().dump());
}

// Puts raw rows into a typed box's file, the way an older or damaged station left them.
void insertRawRecord(const QString &boxName, int typeId, const QByteArray &data)
{
    const QString name = QStringLiteral("tst-raw-record");
    {
        // The inner block makes the database handle and the query go out of scope before
        // removeDatabase, which Qt requires: a connection must not be removed while objects still
        // use it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(Store::boxFilePath(boxName));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // No key is given, so the database assigns the next one; after a single added group the
        // planted row gets key 2, which the tests below rely on.
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO records (type_id, data) VALUES (?, ?)")));
        query.addBindValue(typeId);
        query.addBindValue(data);
        QVERIFY(query.exec());
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Shares type id 130 and its hash with the real adapter but handles another record type, so only
// equals can tell the two apart. It exists to provoke the refused registration; its read and write
// are mere stubs.
class OtherAdapter : public TypeAdapter {
public:
    int typeId() const override { return 130; }
    std::type_index recordType() const override { return typeid(int); }
    const char *typeName() const override { return "Other"; }
    std::any read(StoreByteReader &) const override { return 0; }
    void write(StoreByteWriter &, const std::any &) const override {}
    std::size_t hashCode() const override { return std::hash<int>{}(130); }
    bool equals(const TypeAdapter *other) const override { return other == this; }
};

} // namespace

class TestProdutoGrupoAdapter : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ScopedAppData> m_appData;

private Q_SLOTS:
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        Store::initialize(m_appData->appDataPath());
        // Needed before a box of groups is opened, because records are matched to their adapter by
        // type id.
        Store::registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
    }

    void cleanup()
    {
        Store::closeAll();
        m_appData.reset();
    }

    void valuesKeepTheirKind_data()
    {
        QTest::addColumn<QString>("value");
        // The texts are compact dumps, since the result is compared as text. The large negative
        // number is one beyond what a double holds exactly, 10.0 must not come back as 10, and the
        // object with z before a shows that key order survives.
        for (const char *text : {"null", "true", "false", "0", "-9007199254740993", "2.5", "10.0",
                                 "\"Bebidas \\\"geladas\\\" ç\"", "\"\"", "[1,\"a\",null,[2.0]]",
                                 "{\"z\":1,\"a\":{\"b\":[true]}}", "[]", "{}"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void valuesKeepTheirKind()
    {
        QFETCH(QString, value);
        StoreByteWriter writer;
        writer.writeValue(Json::parse(value.toStdString()));
        StoreByteReader reader(writer.bytes());
        QCOMPARE(QString::fromStdString(reader.readValue().dump()), value);
        QVERIFY(reader.atEnd());
        // Any value cut short fails with the short-input error.
        StoreByteReader cut(writer.bytes().chopped(1));
        // For null the value is a single kind byte, so cutting one byte leaves nothing at all;
        // longer values lose their last content byte instead.
        QVERIFY_THROWS_EXCEPTION(ShortInputError, cut.readValue());
    }

    void badValueBytesFailClearly()
    {
        StoreByteReader unknownKind(QByteArray("\x09", 1));
        QVERIFY_THROWS_EXCEPTION(StoreError, unknownKind.readValue());
        // A text claiming four gigabytes with five bytes behind it.
        StoreByteReader hugeText(QByteArray("\x03\xff\xff\xff\xff" "abcde", 10));
        QVERIFY_THROWS_EXCEPTION(ShortInputError, hugeText.readValue());
        // Nesting deeper than any setting would need.
        QByteArray deep;
        // Each five-byte step opens a list (kind 5) with a count of 1, so every list holds the
        // next one, 100000 levels down. The reader has to stop with an error before recursion
        // could exhaust the stack. The explicit length keeps the zero bytes in.
        for (int i = 0; i < 100000; ++i)
            deep.append("\x05\x01\x00\x00\x00", 5);
        StoreByteReader nested(deep);
        QVERIFY_THROWS_EXCEPTION(StoreError, nested.readValue());
    }

    // One record that cannot be read must not keep the box full for ever (sign-out empties
    // it): clearing removes every entry and names the unreadable one in a debug line.
    void clearRemovesUnreadableRecords_data()
    {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QByteArray>("data");
        // The first row has a known type but one pair where two are promised; the second is well
        // formed, but nothing is registered for type 77. They fail at different points of loading.
        QTest::newRow("damaged record") << 130 << record(2, {{0, 5}});
        QTest::newRow("type without an adapter") << 77 << record(1, {{0, 5}});
    }
    void clearRemovesUnreadableRecords()
    {
        QFETCH(int, typeId);
        QFETCH(QByteArray, data);
        const auto box = SyncRepository::boxByType<ProdutoGrupo>();
        ProdutoGrupo group;
        group.id = 1;
        test::waitFor(box.add(group));
        Store::closeAll();
        insertRawRecord(box.boxName(), typeId, data);
        // Proves that the planted row really blocks a normal read, so the clear below is tested
        // against a box that cannot be opened.
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(box.values()));

        // Besides hiding the line, this makes the test fail if the message never appears. It must
        // be set before the call that prints it.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[Store\\]>> produtoGrupo-offline key 2 cannot be read")));
        test::waitFor(box.clear());
        QVERIFY(test::waitFor(box.values()).empty());
        Store::closeAll();
        // Read again after closing, so the emptiness comes from the file and not from a list held
        // in memory.
        QVERIFY(test::waitFor(box.values()).empty());
        // An open box is emptied as it is.
        test::waitFor(box.add(group));
        test::waitFor(box.clear());
        QVERIFY(test::waitFor(box.values()).empty());
    }

    void writesTheStoredForm()
    {
        ProdutoGrupo group;
        group.id = 7;
        group.descricao = QStringLiteral("Bebidas");
        group.inativo = false;
        StoreByteWriter writer;
        ProdutoGrupoAdapter().write(writer, std::any(group));
        // Each field is an index byte, a kind byte and the content, with numbers stored low byte
        // first. The id 7 takes eight bytes after kind 1, the name a four-byte length of 7 before
        // its text. An absent field is still written and counted, as kind 0 without content.
        // Lengths are passed explicitly because the literals contain zero bytes.
        const QByteArray expected = QByteArray("\x04", 1)                                   // count
                                    + QByteArray("\x00\x01\x07\0\0\0\0\0\0\0", 10)           // id
                                    + QByteArray("\x01\x03\x07\0\0\0Bebidas", 13)            // descricao
                                    + QByteArray("\x02\x04\x00", 3)                          // inativo
                                    + QByteArray("\x03\x00", 2);                             // absent flag
        QCOMPARE(writer.bytes().toHex(' '), expected.toHex(' '));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("all set")
            << R"({"id":12,"descricao":"Sobremesas","inativo":true,"naoExibirAplicativosExternos":false})";
        QTest::newRow("all absent")
            << R"({"id":null,"descricao":null,"inativo":null,"naoExibirAplicativosExternos":null})";
        QTest::newRow("some absent")
            << R"({"id":-3,"descricao":null,"inativo":false,"naoExibirAplicativosExternos":null})";
        // Zero and the empty text are real values here and must not come back as absent; false
        // plays the same part in the row above.
        QTest::newRow("empty name") << R"({"id":0,"descricao":"","inativo":null,"naoExibirAplicativosExternos":true})";
    }

    void roundTrip()
    {
        QFETCH(QString, json);
        const ProdutoGrupo group = ProdutoGrupo::fromJson(Json::parse(json.toStdString()));
        StoreByteWriter writer;
        ProdutoGrupoAdapter().write(writer, std::any(group));
        StoreByteReader reader(writer.bytes());
        const auto loaded = std::any_cast<ProdutoGrupo>(ProdutoGrupoAdapter().read(reader));
        // The row's JSON must be compact and in the key order that toJson produces, because the
        // texts are compared directly.
        QCOMPARE(jsonText(loaded), json);
        QVERIFY(reader.atEnd());
    }

    void countZeroGivesAnEmptyGroup()
    {
        QCOMPARE(jsonText(readGroup(record(0, {}))),
                 QStringLiteral(R"({"id":null,"descricao":null,"inativo":null,"naoExibirAplicativosExternos":null})"));
    }

    void extraIndexesAreIgnored()
    {
        // The values at indexes 4 and 5 must still be read to be skipped, as a pair carries no
        // overall length; the list at index 4 shows that this works for nested values too.
        const auto bytes = record(6, {{0, 5}, {1, "Lanches"}, {2, true}, {3, false},
                                      {4, Json::array({1, 2})}, {5, "futuro"}});
        QCOMPARE(jsonText(readGroup(bytes)),
                 QStringLiteral(R"({"id":5,"descricao":"Lanches","inativo":true,"naoExibirAplicativosExternos":false})"));
        // Fewer fields load too.
        QCOMPARE(jsonText(readGroup(record(1, {{1, "Só nome"}}))),
                 QStringLiteral(R"({"id":null,"descricao":"Só nome","inativo":null,"naoExibirAplicativosExternos":null})"));
    }

    void repeatedIndexKeepsTheLaterValue()
    {
        // The count is the number of pairs, not of distinct fields: 3 covers both names and the
        // id. The id between them also shows that pairs may come in any order.
        const auto bytes = record(3, {{1, "primeiro"}, {0, 9}, {1, "segundo"}});
        const ProdutoGrupo group = readGroup(bytes);
        QCOMPARE(group.descricao, std::optional<QString>(QStringLiteral("segundo")));
        QCOMPARE(group.id, std::optional<qint64>(9));
    }

    void shortInputFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("count 2, one pair") << record(2, {{0, 5}});
        QTest::newRow("nothing") << QByteArray();
        // The count promises one pair, and the added byte is its index 0, after which the input
        // ends where the kind byte should be.
        QTest::newRow("index without value") << record(1, {}) + QByteArray("\x00", 1);
        // The text still claims 7 bytes, but only the 5 of "Bebid" are left.
        QTest::newRow("value cut short") << record(1, {{1, "Bebidas"}}).chopped(2);
    }

    void shortInputFails()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(ShortInputError, readGroup(bytes));
    }

    void wrongKindFails_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        // These rows show that nothing is converted: the text "12" is no id, 1.5 is not rounded,
        // and the text "true" is no flag.
        QTest::newRow("text at index 0") << 0 << R"("12")" << "id";
        QTest::newRow("decimal at index 0") << 0 << "1.5" << "id";
        QTest::newRow("number at index 1") << 1 << "3" << "descricao";
        QTest::newRow("text at index 2") << 2 << R"("true")" << "inativo";
        QTest::newRow("list at index 3") << 3 << "[]" << "naoExibirAplicativosExternos";
    }

    void wrongKindFails()
    {
        QFETCH(int, index);
        QFETCH(QString, value);
        QFETCH(QString, key);
        try {
            readGroup(record(1, {{index, Json::parse(value.toStdString())}}));
            QFAIL("a value of the wrong kind was read");
        } catch (const RecordTypeError &error) {
            // The error names the field by its JSON key and not by its index in the record.
            QCOMPARE(QString::fromStdString(error.key()), key);
        }
    }

    void refusesOtherValues()
    {
        StoreByteWriter writer;
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, ProdutoGrupoAdapter().write(writer, std::any(42)));
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, ProdutoGrupoAdapter().write(writer, std::any()));
        // The type is checked before anything is written, so a refused value leaves not even the
        // count byte behind.
        QVERIFY(writer.bytes().isEmpty());
    }

    void identity()
    {
        const ProdutoGrupoAdapter adapter;
        const ProdutoGrupoAdapter another;
        const OtherAdapter other;
        QCOMPARE(adapter.typeId(), 130);
        QCOMPARE(adapter.hashCode(), std::hash<int>{}(130));
        // Equality depends on the type of adapter and not on the instance, which is what lets a
        // second registration pass below.
        QCOMPARE(adapter.hashCode(), another.hashCode());
        QVERIFY(adapter.equals(&adapter));
        QVERIFY(adapter.equals(&another));
        QVERIFY(!adapter.equals(nullptr));
        QVERIFY(!adapter.equals(&other));

        // Registering it again is harmless; another adapter under its id is refused.
        Store::registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
        QVERIFY_THROWS_EXCEPTION(StoreError, Store::registerAdapter(std::make_shared<OtherAdapter>()));
        // The refused registration has not replaced the adapter that was there.
        QVERIFY(Store::adapterForTypeId(130)->equals(&adapter));
    }

    void boxOfTheType()
    {
        QCOMPARE(SyncRepository::boxByType<ProdutoGrupo>().boxName(), QStringLiteral("produtoGrupo-offline"));
    }

    void typedBoxKeepsGroups()
    {
        const auto box = SyncRepository::boxByType<ProdutoGrupo>();
        ProdutoGrupo drinks;
        drinks.id = 1;
        drinks.descricao = QStringLiteral("Bebidas");
        ProdutoGrupo hidden;
        hidden.id = 2;
        hidden.naoExibirAplicativosExternos = true;
        test::waitFor(box.add(drinks));
        test::waitFor(box.add(hidden));

        Store::closeAll(); // loaded again from the file through the adapter
        const auto values = test::waitFor(box.values());
        QCOMPARE(values.size(), std::size_t(2));
        // The groups come back in the order they were added.
        QCOMPARE(jsonText(values[0]), jsonText(drinks));
        QCOMPARE(jsonText(values[1]), jsonText(hidden));

        test::waitFor(box.clear());
        QVERIFY(test::waitFor(box.values()).empty());
        Store::closeAll();
        QVERIFY(test::waitFor(box.values()).empty());
    }

    void damagedRecordFailsTheOpenAndIsKept()
    {
        const auto box = SyncRepository::boxByType<ProdutoGrupo>();
        ProdutoGrupo drinks;
        drinks.id = 1;
        test::waitFor(box.add(drinks));
        Store::closeAll();
        const QString name = box.boxName();
        // The record is complete, but a text stands where the id belongs, so the failure comes
        // from the adapter's kind check and not from short input.
        insertRawRecord(name, 130, record(1, {{0, "texto"}}));

        try {
            test::waitFor(box.values());
            QFAIL("a damaged record was loaded");
        } catch (const StoreError &error) {
            QCOMPARE(error.box(), name);
            QCOMPARE(error.key(), QStringLiteral("2"));
            bool typeError = false;
            try {
                // The store wraps the adapter's error inside its own. If nothing were nested, this
                // call would simply return and the flag would stay false.
                std::rethrow_if_nested(error);
            } catch (const RecordTypeError &) {
                typeError = true;
            }
            QVERIFY(typeError);
        }
        // A failed open must not leave the box looking open with only the good record, so the
        // second attempt has to fail as well.
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(box.values()));
        // Reading drops nothing: both records are still in the file.
        {
            // Counted over a separate connection, since the box itself refuses to load. The block
            // again ends the handles before the connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
            db.setDatabaseName(Store::boxFilePath(name));
            QVERIFY(db.open());
            QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM records"), db);
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 2);
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
    }

    void unknownTypeIdFailsTheOpen()
    {
        const auto box = SyncRepository::boxByType<ProdutoGrupo>();
        // Clearing the new box creates its file and the records table, without which the raw
        // insert would have nowhere to go.
        test::waitFor(box.clear());
        Store::closeAll();
        // An empty record is enough: with no adapter for type 99, the load fails whatever the data
        // holds.
        insertRawRecord(box.boxName(), 99, record(0, {}));
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(box.values()));
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProdutoGrupoAdapter)

#include "tst_produto_grupo_adapter.moc"
