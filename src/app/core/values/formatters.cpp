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

QString StringFormater::toDate(const QString &text, const QString &separator)
{
    const QString datePart = text.split(separator).front();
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

QString StringFormater::toHour(const QString &text, const QString &separator)
{
    const QStringList parts = text.split(separator);
    const QString timePart = parts.size() >= 2 ? parts.at(1) : parts.at(0);
    const QStringList pieces = timePart.split(QLatin1Char(':'));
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
// from zero after cutting the amount to the 15 significant digits a double carries.
QString roundedDigits(double magnitude, int decimals)
{
    // "d.dddddddddddddde+XX": 15 significant digits and the exponent.
    const QString scientific = QString::number(magnitude, 'e', 14);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const QString mantissaText = scientific.left(e).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    qint64 mantissa = mantissaText.toLongLong();
    // The value is mantissa * 10^(exponent - 14); scaled: mantissa * 10^shift.
    const int shift = exponent - 14 + decimals;
    if (shift >= 0)
        return QString::number(mantissa) + QString(shift, QLatin1Char('0'));
    if (-shift > 15)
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
    if (!std::isfinite(value))
        return prefix + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value);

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
