/*
 * Checks the texts made for money, names, dates, hours, ids and service times, and the rule that
 * filters typing in a decimal field. Tables of input and expected text drive most slots. The money
 * formatter uses a global number of decimals when the caller gives none, and one slot changes that
 * setting, so a cleanup step resets it after each test run. Money is also checked between its two
 * forms, the display text and the plain field text, which must show the same rounded amount.
 */
#include "app/core/state/global_notifier.h"
#include "app/core/values/app_decimal_input_formatter.h"
#include "app/core/values/formatters.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace vorda;

namespace {
const QString nbsp = QString(QChar(0x00A0));
// Builds the expected text with the no-break space after the symbol. Negative rows put the minus
// in front of the result, because the sign comes before "R$" and not before the digits.
QString money(const char *amount)
{
    return QStringLiteral("R$") + nbsp + QString::fromUtf8(amount);
}
} // namespace

class TestFormatters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void toMoney_data();
    void toMoney();
    void toMoneyBytes();
    void toMoneyField_data();
    void toMoneyField();
    void toMoneyFollowsValueDecimals_data();
    void toMoneyFollowsValueDecimals();
    void abbreviateName_data();
    void abbreviateName();
    void stringToDate_data();
    void stringToDate();
    void stringToHour_data();
    void stringToHour();
    void malformedDateAndHourFail_data();
    void malformedDateAndHourFail();
    void toIdString_data();
    void toIdString();
    void dateFormater();
    void serviceTime_data();
    void serviceTime();
    void decimalInput_data();
    void decimalInput();
};

void TestFormatters::cleanup()
{
    // Qt Test calls this after each slot and after each data row. Without it, the 3 or 0 decimals
    // set by toMoneyFollowsValueDecimals would stay for the next row and for other slots that give
    // no decimals.
    globalNotifier().setCasasDecimaisValor(2);
}

// A money field holds the amount toMoney shows, rounded the same way, without the symbol
// and the thousands separators, so it reads back.
void TestFormatters::toMoneyField_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // 0.45 x 59.90 is 26.955, a tie at two decimals that must go up to 26,96 even if the double
    // product lies slightly off it.
    QTest::newRow("a weighed half cent") << 0.45 * 59.90 << 2 << "26,96";
    QTest::newRow("12,475") << 0.25 * 49.90 << 2 << "12,48";
    QTest::newRow("thousands") << 1234.5 << 2 << "1234,50";
    QTest::newRow("millions, 3 decimals") << 1234567.8915 << 3 << "1234567,892";
    QTest::newRow("no decimals") << 1234.5 << 0 << "1235";
    QTest::newRow("negative") << -2.5 << 2 << "-2,50";
    // A value that is not finite gives an empty field, where toMoney gives a fixed text with
    // dashes.
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << 2 << "";
}

void TestFormatters::toMoneyField()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(DoubleFormater::toMoneyField(value, decimals), text);
    // Ties the two forms together. For -2.5 the field's "-2,50" loses its minus and gains the
    // symbol, and must equal toMoney of 2.5 with its thousands points removed. Values that are not
    // finite are left out, as their texts differ on purpose.
    if (std::isfinite(value))
        QCOMPARE(QStringLiteral("R$\u00A0") + QString(text).remove(QLatin1Char('-')),
                 QString(DoubleFormater::toMoney(std::abs(value), decimals)).remove(QLatin1Char('.')));
}

void TestFormatters::toMoney_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << 1234.5 << 2 << money("1.234,50");
    QTest::newRow("zero") << 0.0 << 2 << money("0,00");
    QTest::newRow("below one") << 0.07 << 2 << money("0,07");
    QTest::newRow("hundreds") << 999.99 << 2 << money("999,99");
    QTest::newRow("millions") << 1234567.891 << 2 << money("1.234.567,89");
    QTest::newRow("exact thousand") << 1000.0 << 2 << money("1.000,00");
    QTest::newRow("negative") << -1234.5 << 2 << ("-" + money("1.234,50"));
    // 0.125 is held exactly by a double, so this is a true tie. Halves go away from zero: 0,13
    // here and -0,13 in the next row.
    QTest::newRow("half rounds up") << 0.125 << 2 << money("0,13");
    QTest::newRow("negative half rounds away") << -0.125 << 2 << ("-" + money("0,13"));
    // Rounding must come before grouping: 999.995 has no thousands until it is rounded to 1000.00,
    // which then needs its separator.
    QTest::newRow("rounding carries") << 999.995 << 2 << money("1.000,00");
    // The sign is decided on the rounded amount, so -0.001, which shows as 0,00, has no minus.
    QTest::newRow("tiny negative shows no sign") << -0.001 << 2 << money("0,00");
    QTest::newRow("three decimals") << 1234.5 << 3 << money("1.234,500");
    QTest::newRow("no decimals") << 1234.5 << 0 << money("1.235");
    // A negative number of decimals is taken as 0, which leaves out the comma as well.
    QTest::newRow("negative decimals count as none") << 12.0 << -1 << money("12");
    QTest::newRow("large amount") << 12345678901.25 << 2 << money("12.345.678.901,25");
    // Ties as the amount is written, though the nearest double lies just below or above.
    QTest::newRow("tie 1.005") << 1.005 << 2 << money("1,01");
    // The double nearest 2.675 is a little below it, so rounding the binary value directly would
    // give 2,67.
    QTest::newRow("tie 2.675") << 2.675 << 2 << money("2,68");
    QTest::newRow("tie 1.015") << 1.015 << 2 << money("1,02");
    QTest::newRow("negative tie -1.005") << -1.005 << 2 << ("-" + money("1,01"));
    QTest::newRow("negative tie to one cent") << -0.005 << 2 << ("-" + money("0,01"));
    // Arithmetic adds its own small error to that of the literals, so a tie must be recognised
    // with some tolerance. Here 0.305 must give 0,31.
    QTest::newRow("tie of a sum 0.1 + 0.2 + 0.005") << 0.1 + 0.2 + 0.005 << 2 << money("0,31");
    QTest::newRow("tie of a product 3 x 0.335") << 3 * 0.335 << 2 << money("1,01");
    // The limit on that tolerance: 1.0049 is near a tie but is not one, and must stay at 1,00.
    QTest::newRow("just below a tie") << 1.0049 << 2 << money("1,00");
    QTest::newRow("tie at three decimals") << 1.0005 << 3 << money("1,001");
    QTest::newRow("tie to a whole") << 2.5 << 0 << money("3");
    QTest::newRow("negative tie to a whole") << -2.5 << 0 << ("-" + money("3"));
    QTest::newRow("negative below half a cent has no sign") << -0.0049 << 2 << money("0,00");
    QTest::newRow("negative zero has no sign") << -0.0 << 2 << money("0,00");
    QTest::newRow("negative below half a unit, no decimals") << -0.4 << 0 << money("0");
    // Cents stay exact up to the largest amount whose cents a double tells apart (2^46).
    QTest::newRow("cents above 10^13") << 123456789012345.67 << 2 << money("123.456.789.012.345,67");
    QTest::newRow("cents just below 10^13") << 9999999999999.99 << 2 << money("9.999.999.999.999,99");
    QTest::newRow("cents near 2^46") << 70368744177663.99 << 2 << money("70.368.744.177.663,99");
    QTest::newRow("tie above 10^12") << 1234567890123.455 << 2 << money("1.234.567.890.123,46");
    QTest::newRow("three decimals above 10^12") << 1234567890123.4567 << 3
                                                << money("1.234.567.890.123,457");
    // A very large amount is still written with all its digits and separators, never with an
    // exponent.
    QTest::newRow("beyond the cents a double holds") << 1e20 << 2
                                                     << money("100.000.000.000.000.000.000,00");
    // Not an amount at all: one fixed text, whatever the sign.
    QTest::newRow("NaN") << std::nan("") << 2 << money("--");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2 << money("--");
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << 2
                                       << money("--");
}

void TestFormatters::toMoney()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(DoubleFormater::toMoney(value, decimals), text);
}

void TestFormatters::toMoneyBytes()
{
    // The exact UTF-8 the receipts and screens get: "R$", U+00A0, "1.234,50".
    QCOMPARE(DoubleFormater::toMoney(1234.5).toUtf8(), QByteArray("R$\xC2\xA0" "1.234,50"));
    // The literal is cut after \xA0 because a hex escape takes in all hex digits that follow it,
    // and the 1 of the amount would become part of it.
    QCOMPARE(DoubleFormater::toMoney(-1234.5).toUtf8(), QByteArray("-R$\xC2\xA0" "1.234,50"));
}

void TestFormatters::toMoneyFollowsValueDecimals_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 by default") << 2 << money("1.234,57");
    QTest::newRow("3") << 3 << money("1.234,568");
    QTest::newRow("0") << 0 << money("1.235");
}

void TestFormatters::toMoneyFollowsValueDecimals()
{
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // Read before the setting is changed: this holds only if the default is 2 and the cleanup
    // after the previous row has put it back.
    QCOMPARE(DoubleFormater::toMoney(1234.5678), money("1.234,57"));
    globalNotifier().setCasasDecimaisValor(decimals);
    // The same call now follows the new setting: 1234.5678 gives 1.234,568 with 3 decimals and
    // 1.235 with 0.
    QCOMPARE(DoubleFormater::toMoney(1234.5678), text);
}

void TestFormatters::abbreviateName_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // An absent name gives "N/A".
    QTest::newRow("absent") << std::optional<QString>() << 2 << "N/A";
    QTest::newRow("fewer words than count") << std::optional<QString>("Ana Souza") << 3
                                            << "Ana Souza";
    // Blanks at the ends do not count as words, so this name has two against a count of 3. It then
    // comes back untouched, while a name with exactly count words is trimmed.
    QTest::newRow("fewer words, blanks kept") << std::optional<QString>("  Ana Souza ") << 3
                                              << "  Ana Souza ";
    QTest::newRow("exactly count, trimmed") << std::optional<QString>("  Ana Souza ") << 2
                                            << "Ana Souza";
    // With more words than count, the first count words stay, the middle ones are dropped and the
    // last becomes a capital initial with a full stop. Here "Souza" goes and "lima" gives "L.".
    QTest::newRow("four words, count 2") << std::optional<QString>("Ana Maria Souza lima") << 2
                                         << "Ana Maria L.";
    QTest::newRow("four words, count 3") << std::optional<QString>("Ana Maria Souza Lima") << 3
                                         << "Ana Maria Souza L.";
    // The split gives "Ana", an empty word and "Souza", three words against a count of 2. The
    // first two are kept and joined again, which is why both blanks survive before "S.".
    QTest::newRow("double blank is an empty word")
        << std::optional<QString>("Ana  Souza") << 2 << "Ana  S.";
    // The initial is made a capital by Unicode rules, so "é" becomes "É".
    QTest::newRow("accented initial") << std::optional<QString>("João Pedro da élida") << 2
                                      << QString::fromUtf8("João Pedro É.");
}

void TestFormatters::abbreviateName()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(int, count);
    QFETCH(QString, text);
    // The namespace is needed: inside the class the slot of the same name hides the free function.
    QCOMPARE(vorda::abbreviateName(name, count), text);
}

void TestFormatters::stringToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("fullYear");
    QTest::newRow("date and time") << "2024-03-07T10:20:30" << "T" << "07/03/24" << false;
    // When the separator does not occur, the whole text is taken as the date.
    QTest::newRow("date only") << "2024-03-07" << "T" << "07/03/24" << false;
    QTest::newRow("blank separator") << "2024-12-31 23:59:00" << " " << "31/12/24" << false;
    QTest::newRow("full year") << "2024-03-07T10:20:30" << "T" << "07/03/2024" << true;
    // toFullDate pads short pieces, so "2024-3-7" passes. toDate does not, and throws on a month
    // of one character, as malformedDateAndHourFail shows.
    QTest::newRow("full year, short pieces padded") << "2024-3-7" << "T" << "07/03/2024" << true;
    // An item's "data" has a blank between date and time.
    QTest::newRow("blank between date and time, T asked") << "2026-12-18 07:36:36.645" << "T" << "18/12/26" << false;
    // A blank is accepted as the separator even though "T" was asked for, so the time does not end
    // up in the day.
    QTest::newRow("full year, blank between date and time")
        << "2026-12-18 07:36:36.645" << "T" << "18/12/2026" << true;
}

void TestFormatters::stringToDate()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, date);
    QFETCH(bool, fullYear);
    QCOMPARE(fullYear ? StringFormater::toFullDate(text, separator) : StringFormater::toDate(text, separator), date);
}

void TestFormatters::stringToHour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("hour");
    QTest::newRow("padded") << "2024-03-07T9:05:00" << "T" << "09:05";
    // Seconds, fraction and the trailing Z are dropped, and the hour is not moved to another time
    // zone.
    QTest::newRow("with fraction") << "2024-03-07T10:20:30.123Z" << "T" << "10:20";
    // Without a date in front, the whole text is taken as the time, and both pieces are padded:
    // "7:3" gives "07:03".
    QTest::newRow("time only") << "7:3" << "T" << "07:03";
    QTest::newRow("blank separator") << "2024-03-07 18:45:00" << " " << "18:45";
    QTest::newRow("blank between date and time, T asked") << "2026-12-18 07:36:36.645" << "T" << "07:36";
}

void TestFormatters::stringToHour()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, hour);
    QCOMPARE(StringFormater::toHour(text, separator), hour);
}

void TestFormatters::malformedDateAndHourFail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isHour");
    QTest::addColumn<bool>("fullYear");
    // The hour and minutes are found by the colon, so "1020" is a failure and is not split by
    // position.
    QTest::newRow("hour without colon") << "2024-03-07T1020" << true << false;
    QTest::newRow("empty hour") << "" << true << false;
    QTest::newRow("date piece of one character") << "2024-3-07T10:00" << false << false;
    QTest::newRow("empty date") << "" << false << false;
    // toFullDate splits on hyphens. This text has none, so there are no month and day pieces to
    // take.
    QTest::newRow("full year of a date written day first") << "07/03/2024" << false << true;
    QTest::newRow("full year of an empty date") << "" << false << true;
    QTest::newRow("full year with an empty piece") << "2024--07" << false << true;
}

void TestFormatters::malformedDateAndHourFail()
{
    QFETCH(QString, text);
    QFETCH(bool, isHour);
    QFETCH(bool, fullYear);
    // fullYear is looked at first, so isHour has no effect when it is set. The calls leave out the
    // separator and so also cover its default value. Callers must expect std::out_of_range for
    // malformed text, not an empty result.
    if (fullYear)
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, StringFormater::toFullDate(text));
    else if (isHour)
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, StringFormater::toHour(text));
    else
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, StringFormater::toDate(text));
}

void TestFormatters::toIdString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    // Ids are padded with zeros to six characters, so an empty text gives six zeros. A longer id
    // is never cut.
    QTest::newRow("42") << "42" << "000042";
    QTest::newRow("six") << "123456" << "123456";
    QTest::newRow("seven unchanged") << "1234567" << "1234567";
    QTest::newRow("empty") << "" << "000000";
}

void TestFormatters::toIdString()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    QCOMPARE(StringFormater::toIdString(text), id);
}

void TestFormatters::dateFormater()
{
    // The last second of the day shows that the time is dropped without rounding on to the next
    // date.
    const QDateTime at(QDate(2024, 3, 7), QTime(23, 59, 59));
    QCOMPARE(DateFormater::toDate(at), QStringLiteral("2024-03-07"));
    QCOMPARE(DateFormaterNull::toDate(at), std::optional<QString>("2024-03-07"));
    // The nullable form passes an absent date on as absent and makes no placeholder text.
    QCOMPARE(DateFormaterNull::toDate(std::nullopt), std::optional<QString>());
}

void TestFormatters::serviceTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0m";
    // Seconds are cut and not rounded, so 59 is still 0m. The hour part appears only from 3600 on,
    // and the minutes then take two digits.
    QTest::newRow("59") << qint64(59) << "0m";
    QTest::newRow("125") << qint64(125) << "2m";
    QTest::newRow("3599") << qint64(3599) << "59m";
    QTest::newRow("3600") << qint64(3600) << "1h 00m";
    QTest::newRow("3725") << qint64(3725) << "1h 02m";
    QTest::newRow("7265") << qint64(7265) << "2h 01m";
    // Hours do not roll over into days: 90061 is 25 x 3600 plus 61 seconds, so 25h 01m.
    QTest::newRow("over a day") << qint64(90061) << "25h 01m";
    // A start later than the end gives negative seconds, which are shown as zero.
    QTest::newRow("negative shows none") << qint64(-125) << "0m";
}

void TestFormatters::serviceTime()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ServiceTimeHelper::formatServiceTimeWithSeconds(seconds), text);
}

void TestFormatters::decimalInput_data()
{
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QString>("kept");
    QTest::newRow("decimal comma") << "12," << "12,5" << "12,5";
    QTest::newRow("decimal point") << "12" << "12.5" << "12.5";
    // An edit is taken or refused as a whole: a second separator, of either kind, brings back the
    // old text.
    QTest::newRow("second comma refused") << "12,5" << "12,5," << "12,5";
    QTest::newRow("two full stops refused") << "1.2" << "1.2.3" << "1.2";
    QTest::newRow("comma and point refused") << "1,2" << "1,2.3" << "1,2";
    QTest::newRow("leading separator") << "" << ",5" << ",5";
    // An empty text has to be accepted, or the field could not be cleared.
    QTest::newRow("empty accepted") << "5" << "" << "";
    QTest::newRow("letter refused") << "12" << "12a" << "12";
    QTest::newRow("minus refused") << "12" << "-12" << "12";
    QTest::newRow("many decimals allowed") << "1,2345" << "1,23456" << "1,23456";
}

void TestFormatters::decimalInput()
{
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);
    QFETCH(QString, kept);
    QCOMPARE(AppDecimalInputFormatter::formatEditUpdate(oldValue, newValue), kept);

    // The validator must follow the same rule as formatEditUpdate: Acceptable exactly when the new
    // text was kept. This comparison works because in the refused rows the old text differs from
    // the new one.
    AppDecimalInputFormatter validator;
    int pos = 0;
    // validate takes its text by reference and may alter it, so it gets a copy and newValue stays
    // intact for the comparison.
    QString input = newValue;
    QCOMPARE(validator.validate(input, pos) == QValidator::Acceptable, kept == newValue);
}

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
