#include "app/core/platform/data_protection.h"

#include "support/scoped_app_data.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace vorda;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

} // namespace

class TestDataProtection : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::ScopedAppData> m_appData;

private Q_SLOTS:
    void init()
    {
        m_appData = std::make_unique<test::ScopedAppData>();
        DataProtection::forgetKey();
    }

    void cleanup()
    {
        DataProtection::forgetKey();
        m_appData.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("entropy");
        QTest::newRow("text") << QByteArray("token-da-sessao") << QByteArray();
        QTest::newRow("with entropy") << QByteArray("{\"pedido\":17}") << QByteArray("vordaDeliveryV1");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("binary") << QByteArray("\0\1\2\377", 4) << QByteArray("\0", 1);
    }

    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, entropy);
        const QByteArray sealed = DataProtection::protect(plain, entropy);
        if (!plain.isEmpty())
            QVERIFY(!sealed.contains(plain));
        QCOMPARE(DataProtection::unprotect(sealed, entropy), plain);
        // A fresh nonce every time: the same data never gives the same bytes.
        QVERIFY(DataProtection::protect(plain, entropy) != sealed);
        // And after the key is read again from its file.
        DataProtection::forgetKey();
        QCOMPARE(DataProtection::unprotect(sealed, entropy), plain);
    }

    void opensOnlyWithTheSameEntropyAndBytes()
    {
        const QByteArray sealed = DataProtection::protect("pagamento", "caixa-1");
        QVERIFY_THROWS_EXCEPTION(DataProtectionError, DataProtection::unprotect(sealed, "caixa-2"));
        QVERIFY_THROWS_EXCEPTION(DataProtectionError, DataProtection::unprotect(sealed));

        for (qsizetype i = 0; i < sealed.size(); ++i) {
            QByteArray altered = sealed;
            altered[i] = static_cast<char>(altered[i] ^ 0x01);
            QVERIFY_THROWS_EXCEPTION(DataProtectionError, DataProtection::unprotect(altered, "caixa-1"));
        }
        QVERIFY_THROWS_EXCEPTION(DataProtectionError,
                                 DataProtection::unprotect(sealed.left(sealed.size() - 1), "caixa-1"));
        QVERIFY_THROWS_EXCEPTION(DataProtectionError, DataProtection::unprotect(QByteArray(), "caixa-1"));
    }

    void keyFileIsTheUsersOwn()
    {
        QVERIFY(!QFileInfo::exists(DataProtection::keyFilePath()));
        DataProtection::protect("x");
        const QString path = DataProtection::keyFilePath();
        QVERIFY(path.startsWith(m_appData->path()));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(info.st_size, off_t(32));
        // Nothing but the key is left beside it (no half-written temporary file).
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden).size(), 1);

        const QByteArray key = readFile(path);
        DataProtection::forgetKey();
        DataProtection::protect("y");
        QCOMPARE(readFile(path), key);
    }

    void eachUserHasItsOwnKey()
    {
        const QByteArray sealed = DataProtection::protect("token-da-sessao");
        const QByteArray firstKey = readFile(DataProtection::keyFilePath());
        {
            test::ScopedAppData otherUser;
            DataProtection::forgetKey();
            QVERIFY_THROWS_EXCEPTION(DataProtectionError, DataProtection::unprotect(sealed));
            QVERIFY(readFile(DataProtection::keyFilePath()) != firstKey);
        }
        DataProtection::forgetKey();
        QCOMPARE(DataProtection::unprotect(sealed), QByteArray("token-da-sessao"));
    }

    void unusableKeyFileIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("permissions");
        QTest::newRow("short key") << QByteArray(16, 'k') << int(QFile::ReadOwner | QFile::WriteOwner);
        QTest::newRow("empty key") << QByteArray() << int(QFile::ReadOwner | QFile::WriteOwner);
        QTest::newRow("readable by others")
            << QByteArray(32, 'k') << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }

    void unusableKeyFileIsReportedAndKept()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, permissions);
        DataProtection::protect("x");
        const QString path = DataProtection::keyFilePath();
        writeFile(path, contents, QFile::Permissions(permissions));
        DataProtection::forgetKey();
        try {
            DataProtection::protect("y");
            QFAIL("an unusable key file was used");
        } catch (const DataProtectionError &error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(path));
        }
        QCOMPARE(readFile(path), contents);
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)

#include "tst_data_protection.moc"
