/*
 * Checks how client settings are kept in the store, above all that the token does not reach the
 * disk as plain text. The tests write through ClientMemory and then go behind it:
 * HiveSimpleClientService reads or plants the raw stored value, and a byte scan searches the
 * store's folder. Closing the store and forgetting the key held in memory stand in for a restart.
 * Every test gets a new app data object, and each asynchronous call is waited for before the next
 * step.
 */
#include "app/core/platform/data_protection.h"
#include "app/core/store/box_names.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/hive_simple_service.h"
#include "app/core/store/store.h"

#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <memory>
#include <optional>

using namespace vorda;
using records::Json;

namespace {

// Every byte of every file under the folder: box files, write-ahead logs, shared memory.
QByteArray allBytesUnder(const QString &folder)
{
    QByteArray all;
    // Hidden files and subfolders are walked too, so a plain copy of the token cannot go unnoticed
    // because of where it lies.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

class TestClientMemory : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ScopedAppData> m_appData;

private Q_SLOTS:
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        // The key in memory outlives a single test, so it is dropped before the store is opened on
        // the new folder.
        DataProtection::forgetKey();
        Store::initialize(m_appData->appDataPath());
    }

    void cleanup()
    {
        // The store closes its files first, while the app data object that supplied their folder
        // still exists.
        Store::closeAll();
        DataProtection::forgetKey();
        m_appData.reset();
    }

    void tokenIsStoredProtected()
    {
        const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.c2Vzc2FvLWRvLWNhaXhh.assinatura-9f2b7c");
        test::waitFor(ClientMemory::write(ClientKeys::baseUrl, QStringLiteral("http://127.0.0.1:8081")));
        test::waitFor(ClientMemory::write(ClientKeys::token, token));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), std::optional<QString>(token));

        const QByteArray files = allBytesUnder(Store::folder());
        QVERIFY(!files.isEmpty());
        QVERIFY(files.contains("http://127.0.0.1:8081")); // the search does see plain values
        QVERIFY(!files.contains(token.toUtf8()));
        // The last part is searched for alone, so a token stored in pieces would be caught too.
        QVERIFY(!files.contains(QByteArray("assinatura-9f2b7c")));

        // The stored value is not the token, and the key is not among the store's files.
        const Json stored = test::waitFor(HiveSimpleClientService().readMethod(ClientKeys::token));
        QVERIFY(stored.is_string());
        QVERIFY(QString::fromStdString(stored.get<std::string>()) != token);
        QVERIFY(!QFileInfo(DataProtection::keyFilePath()).absoluteFilePath().startsWith(Store::folder()));

        // Still readable after a restart.
        Store::closeAll();
        // Without this the key still in memory would open the token, and reading the key back from
        // its file would go untested.
        DataProtection::forgetKey();
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), std::optional<QString>(token));
    }

    void tokenThatCannotBeOpenedReadsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain token") << "eyJhbGciOiJIUzI1NiJ9.plain";
        QTest::newRow("not Base64") << "%%%";
        QTest::newRow("empty") << "";
        QTest::newRow("too short") << QString::fromLatin1(QByteArray(10, '\1').toBase64());
        // This row is valid Base64 and longer than the one above, so neither decoding nor a bare
        // length check on ten bytes explains its rejection.
        QTest::newRow("random bytes") << QString::fromLatin1(QByteArray(80, '\7').toBase64());
    }

    void tokenThatCannotBeOpenedReadsAbsent()
    {
        QFETCH(QString, stored);
        // Written past ClientMemory, so the text lands in the box exactly as given, without
        // protection.
        test::waitFor(HiveSimpleClientService().writeMethod(ClientKeys::token, stored));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), std::optional<QString>());
        // Nothing else in the box is touched by it.
        test::waitFor(ClientMemory::write(ClientKeys::conta, QStringLiteral("restaurante_01")));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::conta)),
                 std::optional<QString>(QStringLiteral("restaurante_01")));
    }

    void tokenOfAnotherKeyReadsAbsent()
    {
        test::waitFor(ClientMemory::write(ClientKeys::token, QStringLiteral("token-da-sessao")));
        // Another user's key: the data was protected with a key this one does not have.
        QVERIFY(QFile::remove(DataProtection::keyFilePath()));
        // The old key would otherwise stay in memory and still open the token, although its file
        // is gone.
        DataProtection::forgetKey();
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), std::optional<QString>());
    }

    void tokenIsRemoved()
    {
        test::waitFor(ClientMemory::write(ClientKeys::token, QStringLiteral("token-da-sessao")));
        test::waitFor(ClientMemory::remove(ClientKeys::token));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), std::optional<QString>());
        // ClientMemory also reads an unreadable token as absent, so only the raw value proves that
        // the entry is really gone.
        QVERIFY(test::waitFor(HiveSimpleClientService().readMethod(ClientKeys::token)).is_null());
    }
};

QTEST_GUILESS_MAIN(TestClientMemory)

#include "tst_client_memory.moc"
