/*
 * Checks that a text counts as all digits only when it is not empty and each character is one of
 * ASCII 0 to 9, using a table of texts and the answer expected for each.
 */
#include "app/core/values/digits.h"

#include <QTest>

using namespace vorda;

class TestDigits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        QTest::newRow("digits") << "0123456789" << true;
        QTest::newRow("one zero") << "0" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank inside") << "12 3" << false;
        QTest::newRow("blank around") << " 12" << false;
        QTest::newRow("line break after") << "12\n" << false;
        QTest::newRow("sign") << "-12" << false;
        QTest::newRow("decimal comma") << "1,5" << false;
        QTest::newRow("letter") << "12a" << false;
        // QChar::isDigit accepts full-width and Arabic-Indic digits, so a check built on it alone
        // would fail these two rows.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << false;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٣٤") << false;
        QTest::newRow("superscript two") << QStringLiteral("²") << false;
    }
    void allDigits()
    {
        QFETCH(QString, text);
        QFETCH(bool, digits);
        QCOMPARE(isAllDigits(text), digits);
    }
};

QTEST_GUILESS_MAIN(TestDigits)
#include "tst_digits.moc"
