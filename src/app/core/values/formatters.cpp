#include "app/core/values/formatters.h"

#include "app/core/state/global_notifier.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorda {

QString abbreviateName(const std::optional<QString> &name, int count)
{
    if (!name)
        return QStringLiteral("N/A");
    const QStringList words = name->trimmed().split(QLatin1Char(' '));
    if (words.size() < count)
        return *name;
    const QString head = words.mid(0, count).join(QLatin1Char(' '));
    if (words.size() == count)
        return head;
    const QString &last = words.last();
    if (last.isEmpty())
        return head;
    const qsizetype initialLength = last.front().isHighSurrogate() && last.size() > 1 ? 2 : 1;
    return head + QLatin1Char(' ') + last.left(initialLength).toUpper() + QLatin1Char('.');
}

QString DateFormater::toDate(const QDateTime &dateTime)
{
    return dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> DateFormaterNull::toDate(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime)
        return std::nullopt;
    return DateFormater::toDate(*dateTime);
}

namespace {

// The date part of a date-time text: before the separator, and before a blank, since the
// back office writes some date-times with a blank between date and time
// ("2026-12-18 07:36:36.645") and others with "T".
QString datePartOf(const QString &text, const QString &separator)
{
    const QString beforeSeparator = text.split(separator).front();
    return beforeSeparator.section(QLatin1Char(' '), 0, 0);
}

// The time part: after the separator, else after a blank, else the whole text.
QString timePartOf(const QString &text, const QString &separator)
{
    const QStringList parts = text.split(separator);
    if (parts.size() >= 2)
        return parts.at(1);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank >= 0 ? text.mid(blank + 1) : text;
}

} // namespace

QString StringFormater::toDate(const QString &text, const QString &separator)
{
    const QString datePart = datePartOf(text, separator);
    QStringList pieces = datePart.split(QLatin1Char('-'));
    std::reverse(pieces.begin(), pieces.end());
    for (QString &piece : pieces) {
        if (piece.size() < 2)
            throw std::out_of_range("date piece shorter than two characters: "
                                    + text.toStdString());
        piece = piece.right(2);
    }
    return pieces.join(QLatin1Char('/'));
}

QString StringFormater::toFullDate(const QString &text, const QString &separator)
{
    const QStringList pieces = datePartOf(text, separator).split(QLatin1Char('-'));
    if (pieces.size() != 3 || pieces.at(0).isEmpty() || pieces.at(1).isEmpty() || pieces.at(2).isEmpty())
        throw std::out_of_range("date not written as year-month-day: " + text.toStdString());
    return pieces.at(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/')
        + pieces.at(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') + pieces.at(0);
}

QString StringFormater::toHour(const QString &text, const QString &separator)
{
    const QStringList pieces = timePartOf(text, separator).split(QLatin1Char(':'));
    if (pieces.size() < 2)
        throw std::out_of_range("time without ':': " + text.toStdString());
    return pieces.at(0).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
        + pieces.at(1).rightJustified(2, QLatin1Char('0'));
}

QString StringFormater::toIdString(const QString &text)
{
    return text.rightJustified(6, QLatin1Char('0'));
}

namespace {

// The digits of `magnitude` (finite, not negative) times 10^decimals, rounded half away
// from zero on the decimal number the double stands for: cut to 15 significant digits
// (all a double holds for sure, so a computed 1.005 counts as 1.005 and not a hair
// below), but to as many more as reach one digit past the shown decimals, up to the 17
// that tell any two doubles apart, so the cents of a large amount are not cut away.
QString roundedDigits(double magnitude, int decimals)
{
    const auto split = [magnitude](int significant) {
        // "d.ddd...e+XX": `significant` digits and the exponent.
        const QString scientific = QString::number(magnitude, 'e', significant - 1);
        const qsizetype e = scientific.indexOf(QLatin1Char('e'));
        return std::pair{scientific.left(e).remove(QLatin1Char('.')).toLongLong(),
                         scientific.mid(e + 1).toInt()};
    };
    const int integerDigits = magnitude >= 1 ? split(17).second + 1 : 0;
    const int significant = std::clamp(integerDigits + decimals + 1, 15, 17);
    const auto [mantissa, exponent] = split(significant);
    // The value is mantissa * 10^(exponent - significant + 1); scaled: mantissa * 10^shift.
    const int shift = exponent - (significant - 1) + decimals;
    if (shift >= 0)
        return QString::number(mantissa) + QString(shift, QLatin1Char('0'));
    if (-shift > significant)
        return QStringLiteral("0");
    qint64 divisor = 1;
    for (int i = 0; i < -shift; ++i)
        divisor *= 10;
    qint64 rounded = mantissa / divisor;
    if ((mantissa % divisor) * 2 >= divisor)
        ++rounded;
    return QString::number(rounded);
}

} // namespace

QString DoubleFormater::toMoney(double value)
{
    return toMoney(value, globalNotifier().casasDecimaisValor());
}

QString DoubleFormater::toMoney(double value, int decimals)
{
    static const QString prefix = QStringLiteral("R$") + QChar(0x00A0);
    decimals = std::clamp(decimals, 0, 10);
    // Not an amount (a division by zero upstream): a text no one can read as a price.
    if (!std::isfinite(value))
        return prefix + QStringLiteral("--");

    // Half away from zero on the amount as written: 1.005 is stored a hair below the tie,
    // so round the decimal number the double stands for (15 significant digits, all a
    // double holds), not the double itself.
    QString digits = roundedDigits(std::abs(value), decimals);
    const bool isZero = std::all_of(digits.cbegin(), digits.cend(),
                                    [](QChar c) { return c == QLatin1Char('0'); });
    if (digits.size() <= decimals)
        digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
    const QString fraction = digits.right(decimals);
    const QString whole = digits.left(digits.size() - decimals);

    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(whole.at(i));
    }
    // A negative amount that rounds to zero shows no sign.
    const bool negative = value < 0 && !isZero;
    QString text = negative ? QStringLiteral("-") + prefix : prefix;
    text += grouped;
    if (decimals > 0)
        text += QLatin1Char(',') + fraction;
    return text;
}

QString DoubleFormater::toMoneyField(double value, int decimals)
{
    static const QString prefix = QStringLiteral("R$") + QChar(0x00A0);
    decimals = std::clamp(decimals, 0, 10);
    if (!std::isfinite(value))
        return QString();
    // One rounding for money: the field's text is the amount toMoney shows, less its
    // symbol and thousands separators.
    QString text = toMoney(value, decimals);
    text.remove(prefix);
    const qsizetype comma = decimals > 0 ? text.lastIndexOf(QLatin1Char(',')) : text.size();
    text = text.left(comma).remove(QLatin1Char('.')) + text.mid(comma);
    return text;
}

QString ServiceTimeHelper::formatServiceTimeWithSeconds(qint64 seconds)
{
    // A clock ahead of the server's gives a negative elapsed time: show none.
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (hours == 0)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(hours) + QStringLiteral("h ")
        + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + QLatin1Char('m');
}

} // namespace vorda
