/*
 * These tests drive the store from outside: they write and read through Memory1, ClientMemory and
 * HiveSimpleService, then compare the results with what a separate SQLite connection or the raw
 * file bytes show. init() points Store at the test's own folder before a test function or data row
 * runs, and cleanup() closes the boxes afterwards, so a test begins with none of another's
 * entries. Store calls hand back tasks, which test::waitFor runs to their end and whose StoreError
 * it lets through. The executable also plays a second part: writeSurvivesKill() starts it again
 * with two environment variables set, and main() then writes one entry instead of running tests.
 */
#include "app/core/store/box_names.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/hive_simple_service.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"

#include "support/async_wait.h"
#include "support/json_text.h"
#include "support/scoped_app_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <optional>

#include <unistd.h>

using namespace vorda;
using records::Json;

// Lets a Keys value be a column of a test table and be fetched by type; the macro has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(vorda::Keys)

namespace {

// The parent process passes the folder and the box to its child through these variables. The mere
// presence of the first one switches main() to the child's part.
const char kChildFolder[] = "VORDA_STORE_TEST_CHILD_FOLDER";
const char kChildBox[] = "VORDA_STORE_TEST_CHILD_BOX";

// Opens a box file on a connection of its own, apart from the store's, runs one statement
// with bound values and gives the first column of every row.
QVariantList rawQuery(const QString &file, const QString &sql, const QVariantList &values = {})
{
    // Connection names are shared by the whole process, and adding a name twice would replace the
    // earlier connection. The counter gives tst-store-raw-1, tst-store-raw-2 and so on.
    static int serial = 0;
    const QString name = QStringLiteral("tst-store-raw-%1").arg(++serial);
    QVariantList rows;
    // Declared outside the block so that the message outlives the connection it came from.
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.prepare(sql);
            // Values are bound by position: the first one goes to the first question mark.
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (!query.exec())
                error = query.lastError().text();
            // An UPDATE has no rows to step through, so the list stays empty for it, as it does
            // after a failed statement.
            while (query.next())
                rows.append(query.value(0));
        }
        db.close();
    }
    // The connection may be removed only once no QSqlDatabase or QSqlQuery refers to it, which is
    // why both live in the inner block.
    QSqlDatabase::removeDatabase(name);
    // A failure is logged and not thrown. The caller gets whatever rows there are, so it shows up
    // as a failed comparison in the test.
    if (!error.isEmpty())
        qWarning() << "raw query failed:" << error;
    return rows;
}

// Asks on the box's own connection, because settings such as synchronous belong to a connection
// and not to the file; rawQuery() would report the values of its own connection. A failed query
// gives an invalid QVariant.
QVariant pragma(const std::shared_ptr<Box> &box, const QString &name)
{
    // The false keeps Qt from opening a closed connection just because it was asked for.
    QSqlQuery query(QSqlDatabase::database(box->connectionName(), false));
    if (!query.exec(QStringLiteral("PRAGMA ") + name) || !query.next())
        return {};
    return query.value(0);
}

// The bytes of the box file and of its write-ahead log and shared-memory files.
QByteArray boxBytes(const QString &boxName)
{
    QByteArray all;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile file(Store::boxFilePath(boxName) + suffix);
        // A log or shared-memory file that does not exist adds nothing and is no error.
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// Gives an empty array when the file cannot be opened, so compare the result with content that is
// not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The child half of the crash test: writes one entry, says so, and waits to be killed.
int runKillChild()
{
    // Errors must not leave the child silently: the text goes to stderr, which the parent
    // forwards, and the exit code is 1.
    try {
        Store::initialize(qEnvironmentVariable(kChildFolder));
        const HiveSimpleService service(qEnvironmentVariable(kChildBox));
        test::waitFor(service.writeMethod(QStringLiteral("order-17"),
                                    Json{{"mesa", 4}, {"total", 58.9}, {"pago", true}}));
    } catch (const std::exception &error) {
        fprintf(stderr, "child failed: %s\n", error.what());
        return 1;
    }
    // Printed after waitFor() has returned, so by then the store has reported the write as
    // finished. Output to a pipe is buffered, and without the flush the parent would wait for this
    // line until its deadline.
    fputs("written\n", stdout);
    fflush(stdout);
    // Returning would run destructors and exit handlers, which could finish work that the test
    // wants left undone. The loop is there because pause() returns after a handled signal.
    for (;;)
        ::pause();
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot it
// is named after, which then runs once per row.
class TestStore : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup() and provides the path that the store's folder is set from.
    std::unique_ptr<test::ScopedAppData> m_appData;

private Q_SLOTS:
    // Runs before a test function and before a single data row. badBoxNamesAreRefused() depends on
    // the folder holding no files at this point.
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        Store::initialize(m_appData->appDataPath());
    }

    // Runs after a failed test too. The boxes are closed first, while the application data their
    // files belong to is still there.
    void cleanup()
    {
        Store::closeAll();
        m_appData.reset();
    }

    // Pins the key texts, because they are what the entries table is searched by: a changed text
    // would no longer find values stored under the old one.
    void keyTexts()
    {
        // The counts here and below have to be raised or lowered together with the enums.
        QCOMPARE(allKeys().size(), std::size_t(56));
        QCOMPARE(keyText(Keys::updateDelay), QStringLiteral("Keys.updateDelay"));
        QCOMPARE(keyText(Keys::configured), QStringLiteral("Keys.configured"));
        QCOMPARE(keyText(Keys::sidebarExpanded), QStringLiteral("Keys.sidebarExpanded"));
        QCOMPARE(keyText(Keys::balancaEtiquetaCasasDecimais),
                 QStringLiteral("Keys.balancaEtiquetaCasasDecimais"));
        QCOMPARE(keyText(ClientKeys::baseUrl), QStringLiteral("ClientKeys.baseUrl"));
        QCOMPARE(keyText(ClientKeys::senha), QStringLiteral("ClientKeys.senha"));
        QCOMPARE(allClientKeys().size(), std::size_t(5));
        // Going to text and back must give the same key, which also rules out two keys sharing one
        // text.
        for (Keys key : allKeys())
            QCOMPARE(keysFromText(keyText(key)), std::optional<Keys>(key));
        for (ClientKeys key : allClientKeys())
            QCOMPARE(clientKeysFromText(keyText(key)), std::optional<ClientKeys>(key));
        // The prefix is part of the text. A bare name is refused, and so is a client key's name
        // behind the other enum's prefix.
        QVERIFY(!keysFromText(QStringLiteral("updateDelay")));
        QVERIFY(!clientKeysFromText(QStringLiteral("Keys.baseUrl")));
    }

    // The value column holds JSON exactly as dump() writes it, without spaces, because the test
    // compares texts. A new row written as "[1, 2]" would fail even if the store kept it
    // perfectly.
    void roundTripKeepsTypes_data()
    {
        QTest::addColumn<Keys>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("flag") << Keys::telaCheia << "true";
        QTest::newRow("whole number") << Keys::updateDelay << "10";
        // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double
        // would give back 9007199254740992.
        QTest::newRow("large whole number") << Keys::employeeId << "9007199254740993";
        QTest::newRow("negative whole number") << Keys::impressoraMargemTopo << "-3";
        QTest::newRow("decimal") << Keys::pedidoTaxaServico << "0.1";
        QTest::newRow("decimal with no fraction") << Keys::impressoraMargemDireita << "10.0";
        QTest::newRow("text") << Keys::defaultPrinter << "\"Impressão da cozinha \\\"2\\\"\"";
        // The text is two quote characters, meaning an empty JSON text, which must not come back
        // as null.
        QTest::newRow("empty text") << Keys::imageRoute << R"("")";
        QTest::newRow("list") << Keys::balanceModel << R"([1,"a",2.5,null,true,[],{}])";
        // Puts the JSON kinds into one list, nested empty containers included, to show that types
        // also survive below the top level.
        QTest::newRow("map keeps its order")
            << Keys::memoryPrinter << R"({"z":"Caixa","a":{"n":1,"d":1.5},"m":[false]})";
        QTest::newRow("null") << Keys::sidebarExpanded << "null";
    }

    void roundTripKeepsTypes()
    {
        QFETCH(Keys, key);
        QFETCH(QString, value);
        const Json written = Json::parse(value.toStdString());
        test::waitFor(Memory1::write(key, written));
        // The text form tells 10 from 10.0 and keeps the map's order.
        QCOMPARE(QString::fromStdString(test::waitFor(Memory1::read(key)).dump()), value);

        // And again from the file, as after a restart.
        Store::closeAll();
        // After closeAll() the box has to be opened again from its file. The folder stays set, so
        // no second initialize() is needed.
        QCOMPARE(QString::fromStdString(test::waitFor(Memory1::read(key)).dump()), value);
    }

    // An absent key is a normal case: reading gives null, or no value through ClientMemory, and
    // removing it throws nothing.
    void neverWrittenKeyReadsNull()
    {
        QVERIFY(test::waitFor(Memory1::read(Keys::totalCards)).is_null());
        test::waitFor(Memory1::remove(Keys::totalCards));
        QVERIFY(test::waitFor(Memory1::read(Keys::totalCards)).is_null());
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::conta)), std::optional<QString>());
        test::waitFor(ClientMemory::remove(ClientKeys::usuario));

        // A stored null reads the same as an absent key, so a caller of read() cannot tell the two
        // apart.
        test::waitFor(Memory1::write(Keys::totalCards, Json(12)));
        test::waitFor(Memory1::write(Keys::totalCards, Json(nullptr)));
        QVERIFY(test::waitFor(Memory1::read(Keys::totalCards)).is_null());

        test::waitFor(Memory1::write(Keys::totalCards, Json(12)));
        test::waitFor(Memory1::remove(Keys::totalCards));
        QVERIFY(test::waitFor(Memory1::read(Keys::totalCards)).is_null());
    }

    // Checks the layout on disk with a second connection: one file per box, named after the box,
    // with the key text and the JSON value in the entries table.
    void keysLiveInTheirBoxes()
    {
        test::waitFor(Memory1::write(Keys::configured, Json(true)));
        test::waitFor(ClientMemory::write(ClientKeys::baseUrl, QStringLiteral("http://127.0.0.1:8081")));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::baseUrl)),
                 std::optional<QString>(QStringLiteral("http://127.0.0.1:8081")));

        const QString defaultFile = QDir(Store::folder()).filePath(QStringLiteral("defaultdb.sqlite"));
        const QString clientFile = QDir(Store::folder()).filePath(QStringLiteral("client.sqlite"));
        QCOMPARE(Store::boxFilePath(kDefaultBox), defaultFile);
        QCOMPARE(Store::boxFilePath(kClientBox), clientFile);

        const auto select = QStringLiteral("SELECT value FROM entries WHERE key = ?");
        QCOMPARE(rawQuery(defaultFile, select, {QStringLiteral("Keys.configured")}),
                 QVariantList{QStringLiteral("true")});
        // Text is stored as JSON, so the quote characters are part of the column's value; the
        // boolean above has none.
        QCOMPARE(rawQuery(clientFile, select, {QStringLiteral("ClientKeys.baseUrl")}),
                 QVariantList{QStringLiteral("\"http://127.0.0.1:8081\"")});
        // Each in its own box only.
        QCOMPARE(rawQuery(defaultFile, QStringLiteral("SELECT key FROM entries")),
                 QVariantList{QStringLiteral("Keys.configured")});
        QCOMPARE(rawQuery(clientFile, QStringLiteral("SELECT key FROM entries")),
                 QVariantList{QStringLiteral("ClientKeys.baseUrl")});
    }

    // ClientMemory::write() takes text, so the wrong type has to be planted through the untyped
    // service on the same box.
    void clientValuesMustBeText()
    {
        const HiveSimpleService raw(kClientBox);
        test::waitFor(raw.writeMethod(ClientKeys::conta, Json(5)));
        // Caught by hand because the error's box and key are checked as well;
        // QVERIFY_THROWS_EXCEPTION checks just the type.
        try {
            test::waitFor(ClientMemory::read(ClientKeys::conta));
            QFAIL("a number under a text key was read as a text");
        } catch (const StoreError &error) {
            QCOMPARE(error.box(), kClientBox);
            QCOMPARE(error.key(), QStringLiteral("ClientKeys.conta"));
        }
    }

    void positions()
    {
        const HiveSimpleService service(QStringLiteral("vordaDeliveryV1"));
        // Written in reverse order, so that position 0 shows sorting by key and not the order of
        // insertion.
        test::waitFor(service.writeMethod(QStringLiteral("b"), Json("second")));
        test::waitFor(service.writeMethod(QStringLiteral("a"), Json("first")));
        // Positions follow the key texts: "a" is at 0.
        QCOMPARE_JSON(test::waitFor(service.readMethod(0)), Json("first"));
        QCOMPARE_JSON(test::waitFor(service.readMethod(1)), Json("second"));

        // A position replaces the value there and also stores it under its decimal text.
        test::waitFor(service.writeMethod(1, Json{{"n", 1}}));
        QCOMPARE_JSON(test::waitFor(service.readMethod(QStringLiteral("b"))), (Json{{"n", 1}}));
        QCOMPARE_JSON(test::waitFor(service.readMethod(QStringLiteral("1"))), (Json{{"n", 1}}));
        QCOMPARE_JSON(test::waitFor(service.readMethod(QStringLiteral("a"))), Json("first"));

        // The box now holds "1", "a" and "b" at positions 0 to 2, so 3 is the first position
        // outside. Unlike an absent key, which reads as null, an absent position throws.
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(service.readMethod(3)));
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(service.writeMethod(3, Json(1))));
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(service.readMethod(-1)));
        // A failed position write stores nothing under the number's text either.
        QVERIFY(test::waitFor(service.readMethod(QStringLiteral("3"))).is_null());

        // Deleting goes by the key's text form.
        test::waitFor(service.deleteMethod(1));
        QVERIFY(test::waitFor(service.readMethod(QStringLiteral("1"))).is_null());
        QCOMPARE_JSON(test::waitFor(service.readMethod(QStringLiteral("b"))), (Json{{"n", 1}}));
    }

    void closedBoxIsOpenedAgain()
    {
        const HiveSimpleService service(kDefaultBox);
        test::waitFor(service.writeMethod(Keys::totalTables, Json(30)));
        // Holding this pointer does not keep the box open: closeBox() closes the object itself,
        // and the holder sees isOpen() turn false. Code should ask openBox() again and not keep
        // the result.
        const auto before = Store::openBox(kDefaultBox);
        Store::closeBox(kDefaultBox);
        QVERIFY(!before->isOpen());

        // The service was made before the box was closed and still works, since the box is opened
        // again when an operation needs it.
        QCOMPARE_JSON(test::waitFor(service.readMethod(Keys::totalTables)), Json(30));
        test::waitFor(service.writeMethod(Keys::totalTables, Json(31)));
        QVERIFY(Store::openBox(kDefaultBox)->isOpen());

        // Operations handed out as function values keep working after the box closed
        // and after the service they came from is gone.
        HiveSimpleService::ReadFunction read;
        {
            // The inner block destroys the service. Together with closeBox() below, the function
            // kept in read has neither its service nor an open box to lean on.
            const HiveSimpleService journal(kCheckoutJournalBox);
            read = journal.readFunction();
            test::waitFor(journal.writeFunction()(QStringLiteral("op"), Json("pending")));
        }
        Store::closeBox(kCheckoutJournalBox);
        QCOMPARE_JSON(test::waitFor(read(QStringLiteral("op"))), Json("pending"));
        QCOMPARE_JSON(test::waitFor(service.readMethod(Keys::totalTables)), Json(31));
    }

    // In SQLite's numbering synchronous 2 is FULL and 1 is NORMAL. In write-ahead mode FULL syncs
    // the log at a commit, so a journal entry is meant to outlast a power cut as well. A
    // secureDelete of -1 means the value is not checked.
    void journalBoxesSyncFully_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("synchronous");
        QTest::addColumn<int>("secureDelete");
        QTest::newRow("checkout journal") << kCheckoutJournalBox << 2 << 1;
        QTest::newRow("delivery journal") << kDeliveryJournalBox << 2 << 1;
        // This system's SQLite deletes securely by default; only the journals ask for it.
        QTest::newRow("settings") << kDefaultBox << 1 << -1;
    }

    void journalBoxesSyncFully()
    {
        QFETCH(QString, box);
        QFETCH(int, synchronous);
        QFETCH(int, secureDelete);
        const auto opened = Store::openBox(box);
        QCOMPARE(pragma(opened, QStringLiteral("synchronous")).toInt(), synchronous);
        if (secureDelete >= 0)
            QCOMPARE(pragma(opened, QStringLiteral("secure_delete")).toInt(), secureDelete);
        // The write-ahead log is expected for the settings box too, not just for the journals.
        QCOMPARE(pragma(opened, QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
    }

    void journalRemovalLeavesNoTrace()
    {
        const HiveSimpleService journal(kCheckoutJournalBox);
        // A long, unusual text, so that finding it in the raw bytes cannot be chance.
        const std::string secret = "pagamento-7f3a9c-cartao-credito";
        test::waitFor(journal.writeMethod(QStringLiteral("keep"), Json("still here")));
        test::waitFor(journal.writeMethod(QStringLiteral("gone"), Json(secret)));
        // Proves that the search can find the text at all. Without this line the check after the
        // delete would also pass if boxBytes() had read nothing.
        QVERIFY(boxBytes(kCheckoutJournalBox).contains(QByteArray::fromStdString(secret)));

        test::waitFor(journal.deleteMethod(QStringLiteral("gone")));
        // The log can still hold earlier copies of a page after its row is gone. This passes only
        // if the delete clears the log as well as the main file, before deleteMethod() finishes.
        QVERIFY(!boxBytes(kCheckoutJournalBox).contains(QByteArray::fromStdString(secret)));
        QCOMPARE_JSON(test::waitFor(journal.readMethod(QStringLiteral("keep"))), Json("still here"));
    }

    // The settings box is included although it syncs less: a killed process does not lose what it
    // has already handed to the operating system, whereas a power cut might.
    void writeSurvivesKill_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("checkout journal") << kCheckoutJournalBox;
        QTest::newRow("delivery journal") << kDeliveryJournalBox;
        QTest::newRow("settings") << kDefaultBox;
    }

    // Lets a second process write an entry, kills it without warning, and then reads the entry
    // here from the files it left behind.
    void writeSurvivesKill()
    {
        QFETCH(QString, box);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child shares this test's folder. The variables go into a copy of the environment, so
        // this process never sees them itself.
        env.insert(QString::fromLatin1(kChildFolder), Store::folder());
        env.insert(QString::fromLatin1(kChildBox), box);
        child.setProcessEnvironment(env);
        // The child's stderr goes straight to the test output, while stdout stays readable for the
        // loop below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());

        QByteArray said;
        // Bounded in three ways: the word arrives, 30 seconds pass, or the child ends early. The
        // output is collected because it may come in pieces.
        QDeadlineTimer deadline(30000);
        while (!said.contains("written\n") && !deadline.hasExpired() &&
               child.state() == QProcess::Running) {
            child.waitForReadyRead(500);
            said += child.readAllStandardOutput();
        }
        child.kill(); // SIGKILL: no destructor, no close, no flush runs
        child.waitForFinished(10000);
        // Checked after the kill, so that a failure here does not leave a paused child behind.
        QVERIFY2(said.contains("written\n"), said.constData());
        // Shows that the child died from the signal. A child that failed and returned 1 would
        // count as a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const HiveSimpleService service(box);
        QCOMPARE_JSON(test::waitFor(service.readMethod(QStringLiteral("order-17"))),
                 (Json{{"mesa", 4}, {"total", 58.9}, {"pago", true}}));
    }

    void fileThatIsNotADatabase()
    {
        // Opens the client box and puts a value in it first, to show later that the damage to the
        // other box does not spread.
        test::waitFor(ClientMemory::write(ClientKeys::conta, QStringLiteral("restaurante_01")));
        const QString path = Store::boxFilePath(kDefaultBox);
        // 31 bytes repeated 200 times make 6200 bytes. The content matters, because SQLite takes
        // an empty file for a new database.
        const QByteArray garbage = QByteArray("not a database, just some text\n").repeated(200);
        {
            // The block closes the file, which flushes the text to disk before the store looks at
            // it. The default box has not been opened in this test yet.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        try {
            test::waitFor(Memory1::read(Keys::telaCheia));
            QFAIL("a file that is not a database was read");
        } catch (const StoreError &error) {
            QCOMPARE(error.box(), kDefaultBox);
        }
        // A write must fail like the read does, and not replace the file with a new database.
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(Memory1::write(Keys::telaCheia, Json(true))));
        // The file is left as it was, and other boxes go on working.
        QCOMPARE(readFile(path), garbage);
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::conta)),
                 std::optional<QString>(QStringLiteral("restaurante_01")));
    }

    void storedValueThatIsNotJson()
    {
        test::waitFor(Memory1::write(Keys::telaCheia, Json(true)));
        test::waitFor(Memory1::write(Keys::updateDelay, Json(10)));
        const QString file = Store::boxFilePath(kDefaultBox);
        // Changed on a separate connection because the store's own methods take a Json value and
        // so cannot be given broken text.
        rawQuery(file, QStringLiteral("UPDATE entries SET value = ? WHERE key = ?"),
                 {QStringLiteral("{not json"), QStringLiteral("Keys.updateDelay")});

        try {
            // Has to notice the change made outside, so the value must come from the file and not
            // from a remembered copy.
            test::waitFor(Memory1::read(Keys::updateDelay));
            QFAIL("a value that is not JSON was read");
        } catch (const StoreError &error) {
            QCOMPARE(error.box(), kDefaultBox);
            QCOMPARE(error.key(), QStringLiteral("Keys.updateDelay"));
            // The message itself names the key too, for places that log nothing but what().
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("Keys.updateDelay")));
        }
        // Nothing else in the box is lost, and the bad entry stays for inspection.
        QCOMPARE_JSON(test::waitFor(Memory1::read(Keys::telaCheia)), Json(true));
        QCOMPARE(rawQuery(file, QStringLiteral("SELECT value FROM entries WHERE key = ?"),
                          {QStringLiteral("Keys.updateDelay")}),
                 QVariantList{QStringLiteral("{not json")});
    }

    // JSON has no notation for infinity. It sits inside a list here, so looking at the outermost
    // value alone would miss it, and the earlier 2.5 must still be there after the refusal.
    void valuesJsonCannotCarryAreRefused()
    {
        test::waitFor(Memory1::write(Keys::pedidoTaxaServico, Json(2.5)));
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(Memory1::write(
                                                 Keys::pedidoTaxaServico,
                                                 Json::array({1.0, std::numeric_limits<double>::infinity()}))));
        QCOMPARE_JSON(test::waitFor(Memory1::read(Keys::pedidoTaxaServico)), Json(2.5));
    }

    // A box name becomes part of a file name, so a name with a path in it could otherwise reach
    // beyond the store's folder.
    void badBoxNamesAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("path") << "../outside";
        QTest::newRow("separator") << "a/b";
        QTest::newRow("empty") << "";
        QTest::newRow("hidden") << ".hidden";
    }

    void badBoxNamesAreRefused()
    {
        QFETCH(QString, box);
        // The constructor accepts a bad name without complaint; the error comes with the first
        // operation.
        const HiveSimpleService service(box);
        QVERIFY_THROWS_EXCEPTION(StoreError, test::waitFor(service.writeMethod(QStringLiteral("k"), Json(1))));
        QVERIFY(QDir(Store::folder()).entryList(QDir::Files).isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Needed in both parts, because Qt finds its SQLite driver plugin and runs its event loop
    // through the application object.
    QCoreApplication app(argc, argv);
    // Decided before Qt Test starts. Otherwise the child would run the whole suite and start
    // children of its own.
    if (qEnvironmentVariableIsSet(kChildFolder))
        return runKillChild();
    TestStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"
