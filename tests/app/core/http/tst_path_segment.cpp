/*
 * Runs one table of texts through both path segment functions, which must agree: a plain text is
 * returned unchanged, and one that could alter the path makes requirePathSegment throw.
 */
#include "app/core/http/path_segment.h"

#include <QTest>

class TestPathSegment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainSegments_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("plain");
        QTest::newRow("number") << "12345" << true;
        QTest::newRow("guid") << "6f1c2a8e-3b4d-4e5f-9a0b-1c2d3e4f5a6b" << true;
        QTest::newRow("account") << "demo_loja.2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        // Put into a URL, this would resolve to "admin" and leave the intended resource.
        QTest::newRow("slash") << "12/../admin" << false;
        QTest::newRow("backslash") << "12\\x" << false;
        QTest::newRow("query") << "12?inativo=true" << false;
        QTest::newRow("fragment") << "12#x" << false;
        // A server may decode %2F to a slash, so the escaped form is refused as well.
        QTest::newRow("encoded slash") << "12%2Fx" << false;
        QTest::newRow("blank") << "12 3" << false;
        QTest::newRow("accent") << "café" << false;
    }

    void plainSegments()
    {
        QFETCH(QString, value);
        QFETCH(bool, plain);
        QCOMPARE(vorda::isPlainPathSegment(value), plain);
        // The throwing form is held to the same verdict.
        if (plain) {
            QCOMPARE(vorda::requirePathSegment(value), value);
        } else {
            QVERIFY_THROWS_EXCEPTION(vorda::InvalidPathSegment, vorda::requirePathSegment(value));
        }
    }
};

QTEST_GUILESS_MAIN(TestPathSegment)
#include "tst_path_segment.moc"
