/*
 * Checks validation and formatting of the Brazilian tax numbers CPF (eleven digits) and CNPJ
 * (fourteen). The tables mix masked and bare text, since by default everything but ASCII digits is
 * stripped before the length and the two check digits are judged. Formatting adds the mask only
 * when the digit count is exact and otherwise gives back the bare digits. Each test slot reads its
 * rows from the slot of the same name ending in _data.
 */
#include "app/core/values/tax_id_validators.h"

#include <QtTest>

using namespace vorda;

class TestTaxIdValidators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cpfIsValid_data();
    void cpfIsValid();
    void cpfWithoutStrip_data();
    void cpfWithoutStrip();
    void cpfFormat_data();
    void cpfFormat();
    void cnpjIsValid_data();
    void cnpjIsValid();
    void cnpjFormatAndStrip_data();
    void cnpjFormatAndStrip();
};

void TestTaxIdValidators::cpfIsValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // First check digit: weights 10 down to 2 over 529982247 sum to 295, remainder 9 by 11, and 11
    // - 9 = 2. Second: weights 11 down to 2 over the first ten digits sum to 347, remainder 6, and
    // 11 - 6 = 5. The number therefore ends in 25.
    QTest::newRow("valid digits") << "52998224725" << true;
    QTest::newRow("valid with mask") << "529.982.247-25" << true;
    // The sum is 12, remainder 1, and 11 - 1 = 10 is no single digit, so the check digit becomes
    // 0. In the row with both digits 0 the sums are 33 and 44, remainder 0, which also has to give
    // 0.
    QTest::newRow("valid, first check digit 0") << "10000000108" << true;
    QTest::newRow("valid, second check digit 0") << "10000000280" << true;
    QTest::newRow("valid, both check digits 0") << "10000003700" << true;
    QTest::newRow("valid among blanks and letters") << " 529x982 247/25 " << true;
    QTest::newRow("first check digit wrong") << "52998224735" << false;
    QTest::newRow("second check digit wrong") << "52998224726" << false;
    QTest::newRow("first check digit one below") << "52998224715" << false;
    QTest::newRow("second check digit one below, masked") << "529.982.247-24" << false;
    // Stripping the letter leaves ten digits, so the length refuses it.
    QTest::newRow("letter in place of a digit") << "529.982.247-2A" << false;
    // Repeated digits satisfy the arithmetic: the sums are 270 and 325, both remainder 6, giving 5
    // and 5. Only a rule of its own can refuse them.
    QTest::newRow("all fives, no mask") << "55555555555" << false;
    QTest::newRow("digits swapped") << "25998224725" << false;
    // Its check digits are right too (sums 210 and 255 give 0 and 9), so it is refused as a known
    // sequence and not by the calculation.
    QTest::newRow("12345678909 is refused") << "12345678909" << false;
    QTest::newRow("all zeros") << "00000000000" << false;
    QTest::newRow("all ones") << "11111111111" << false;
    QTest::newRow("all nines masked") << "999.999.999-99" << false;
    QTest::newRow("ten digits") << "5299822472" << false;
    QTest::newRow("ten digits masked") << "529.982.247-2" << false;
    // The first eleven digits are a valid CPF; extra digits must not be cut off to reach it.
    QTest::newRow("twelve digits") << "529982247250" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTaxIdValidators::cpfIsValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CPFValidator::isValid(text), valid);
}

void TestTaxIdValidators::cpfWithoutStrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("eleven digits") << "52998224725" << true;
    QTest::newRow("mask is not stripped") << "529.982.247-25" << false;
    // Eleven characters with a letter among them: not valid, and no failure.
    QTest::newRow("letter among eleven") << "5299822472a" << false;
    // Eleven characters but only ten digits: a length check alone would let it through to the
    // calculation.
    QTest::newRow("blank among eleven") << "52998 24725" << false;
}

void TestTaxIdValidators::cpfWithoutStrip()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CPFValidator::isValid(text, false), valid);
}

void TestTaxIdValidators::cpfFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("eleven digits") << "52998224725" << "529.982.247-25";
    QTest::newRow("already masked") << "529.982.247-25" << "529.982.247-25";
    // The hyphen is gone from the result: a wrong length returns the stripped digits, not the text
    // as typed.
    QTest::newRow("ten digits stay digits") << "52998-22472" << "5299822472";
    QTest::newRow("twelve digits stay digits") << "529982247250" << "529982247250";
    QTest::newRow("letters dropped") << "529a982b247c25" << "529.982.247-25";
    QTest::newRow("empty") << "" << "";
}

void TestTaxIdValidators::cpfFormat()
{
    QFETCH(QString, text);
    QFETCH(QString, formatted);
    QCOMPARE(CPFValidator::format(text), formatted);
}

void TestTaxIdValidators::cnpjIsValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid digits") << "11222333000181" << true;
    QTest::newRow("valid with mask") << "11.222.333/0001-81" << true;
    QTest::newRow("valid, second check digit 0") << "45723174000110" << true;
    // Leading zeros count towards the fourteen digits, so the number must stay text throughout.
    QTest::newRow("valid, leading zeros") << "00.000.000/0001-91" << true;
    QTest::newRow("last digit changed") << "11222333000182" << false;
    QTest::newRow("first check digit changed") << "11.222.333/0001-91" << false;
    QTest::newRow("last digit one below") << "11222333000180" << false;
    QTest::newRow("first check digit one below, masked") << "11.222.333/0001-71" << false;
    // Zeros give a sum of 0 and check digits 0 and 0, which match, so the arithmetic alone would
    // accept this.
    QTest::newRow("all zeros") << "00000000000000" << false;
    QTest::newRow("all sevens masked") << "77.777.777/7777-77" << false;
    QTest::newRow("thirteen digits") << "1122233300018" << false;
    QTest::newRow("fifteen digits") << "112223330001811" << false;
    QTest::newRow("thirteen digits masked") << "11.222.333/0001-8" << false;
    QTest::newRow("a CPF is no CNPJ") << "529.982.247-25" << false;
    // Letters are stripped like any other character, which leaves too few digits.
    QTest::newRow("letters") << "AB.222.333/0001-81" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTaxIdValidators::cnpjIsValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(CNPJValidator::isValid(text), valid);
}

void TestTaxIdValidators::cnpjFormatAndStrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("fourteen digits") << "11222333000181" << "11222333000181"
                                     << "11.222.333/0001-81";
    QTest::newRow("masked") << "11.222.333/0001-81" << "11222333000181" << "11.222.333/0001-81";
    QTest::newRow("thirteen digits") << "1122233300018" << "1122233300018" << "1122233300018";
    QTest::newRow("fifteen digits") << "112223330001811" << "112223330001811"
                                    << "112223330001811";
    QTest::newRow("letters and blanks") << " 12 ab-3 " << "123" << "123";
    // Arabic-Indic digits are digits to Unicode, so a test such as QChar::isDigit would keep them;
    // only 0 to 9 may remain.
    QTest::newRow("non-ASCII digits are no digits") << QString::fromUtf8("١٢3") << "3" << "3";
}

void TestTaxIdValidators::cnpjFormatAndStrip()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QFETCH(QString, formatted);
    QCOMPARE(CNPJValidator::strip(text), stripped);
    QCOMPARE(CNPJValidator::format(text), formatted);
}

QTEST_GUILESS_MAIN(TestTaxIdValidators)
#include "tst_tax_id_validators.moc"
