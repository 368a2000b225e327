#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vorda {

// A name cut to its first `count` words, with the initial of the last word behind them
// when there are more ("Ana Maria Souza Lima", 2 -> "Ana Maria L."); "N/A" when absent.
// Operator names use 2 words, customer names 3.
QString abbreviateName(const std::optional<QString> &name, int count);

struct DateFormater {
    // The date as "YYYY-MM-DD", as date values travel in queries.
    static QString toDate(const QDateTime &dateTime);
};

struct DateFormaterNull {
    static std::optional<QString> toDate(const std::optional<QDateTime> &dateTime);
};

// A date-time text may carry "T" or a blank between date and time: both read.
struct StringFormater {
    // The date part of a date-time text as "DD/MM/YY". Throws std::out_of_range when a
    // piece of the date is shorter than two characters.
    static QString toDate(const QString &text, const QString &separator = QStringLiteral("T"));
    // The date part of a date-time text as "DD/MM/YYYY". Throws std::out_of_range unless
    // the date part is year, month and day joined by "-".
    static QString toFullDate(const QString &text, const QString &separator = QStringLiteral("T"));
    // The time part of a date-time text as "HH:MM". Throws std::out_of_range when the
    // time part has no ":"; callers that show server texts catch it and show the raw text.
    static QString toHour(const QString &text, const QString &separator = QStringLiteral("T"));
    // The text left-padded with "0" to six characters ("42" -> "000042").
    static QString toIdString(const QString &text);
};

// The station's one money formatter.
struct DoubleFormater {
    // pt-BR currency text with the global state's value decimals: "R$", a no-break
    // space, "." between thousands and "," before the decimals ("R$\u00A01.234,50").
    static QString toMoney(double value);
    static QString toMoney(double value, int decimals);
    // The same amount, rounded the same way, as a money field holds it: no symbol, no
    // thousands separator, "," before the decimals ("1234,50").
    static QString toMoneyField(double value, int decimals);
};

struct ServiceTimeHelper {
    // Elapsed whole seconds: "2m" under an hour, "1h 02m" from an hour on.
    static QString formatServiceTimeWithSeconds(qint64 seconds);
};

} // namespace vorda
