/*
 * Turns typed quantities into bounded doubles and doubles back into field text. Parsing is the
 * gate: it throws a FormatError for the operator. A field's starting text passes through the same
 * gate, so it is padded to its decimals only when it would be accepted as typed.
 */
#include "app/core/values/measured_quantity.h"

#include "app/core/values/decimal_reader.h"
#include "app/core/values/format_error.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorda {

namespace {

const QString kNotPositive = QStringLiteral("Informe uma quantidade maior que zero.");

// The value with 15 significant digits: plain decimals for exponents -6 to 14, else
// exponent form ("1.00000000000000e+20").
QString withSignificantDigits(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // std::to_chars writes a point whatever the process locale is.
    char buffer[400];
    // 14 digits after the first make 15 significant ones. The exponent is read from this rounded
    // text, not from the value: 999999999999999.9 becomes "1.00000000000000e+15" and so takes the
    // exponent form.
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const QString scientific = QString::fromLatin1(buffer, written.ptr - buffer);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    if (exponent < -6 || exponent >= 15) {
        const QString sign = exponent < 0 ? QStringLiteral("-") : QStringLiteral("+");
        return scientific.left(e) + QLatin1Char('e') + sign + QString::number(std::abs(exponent));
    }
    // The 15 digits leave 14 - exponent decimals: 2.5 has exponent 0 and gets 14, while exponent
    // 14 gets none. The branch above keeps this count from going negative.
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 14 - exponent);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

} // namespace

int MeasuredQuantity::decimals(int quantityDecimals, bool isKg)
{
    return isKg ? std::clamp(quantityDecimals, 3, 4) : std::clamp(quantityDecimals, 0, 4);
}

double MeasuredQuantity::parse(const QString &typed, int decimals)
{
    // The reader accepts a comma itself, but the fraction count and the pattern below look only
    // for a point.
    const QString text = typed.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> read = DecimalReader::read(text);
    if (!read || *read <= 0)
        throw FormatError(kNotPositive);
    const double value = *read;
    if (value >= kQuantityLimit)
        throw FormatError(QStringLiteral("A quantidade excede o limite da venda."));

    // With 2 decimals, "1,500" counts one fraction digit and passes; "1,505" counts three and
    // fails.
    qsizetype fractionDigits = 0;
    const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
    if (point >= 0) {
        QString fraction = text.mid(point + 1);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        fractionDigits = fraction.size();
    }
    // The reader also takes "1e3" and "+2"; this pattern refuses both.
    static const QRegularExpression plain(QStringLiteral("^\\d*\\.?\\d*$"));
    if (!plain.match(text).hasMatch() || fractionDigits > decimals)
        throw FormatError(QStringLiteral("Informe a quantidade com até %1 casas decimais.").arg(decimals));
    return value;
}

double MeasuredQuantity::subtotal(double quantity, double unitPrice)
{
    const double total = quantity * unitPrice;
    // The absolute value holds negative totals to the same limit.
    if (!std::isfinite(total) || std::abs(total) >= kTotalLimit)
        throw FormatError(QStringLiteral("O total excede o limite da venda. Confira o peso."));
    return total;
}

QString MeasuredQuantity::initialText(int decimals, double quantity)
{
    QString text = withSignificantDigits(quantity);
    // Without a point, closing zeros belong to the number, as in 100000000000000, and must stay.
    if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // With 3 decimals, 2.5 gives "2.500". 1.2345 is refused by parse and stays "1.2345", since
    // rounding it would hide the extra digit.
    try {
        return withPoint(parse(text, decimals), decimals);
    } catch (const FormatError &) {
        return text;
    }
}

QString MeasuredQuantity::withPoint(double value, int decimals)
{
    return QString::number(value, 'f', std::max(decimals, 0));
}

QString MeasuredQuantity::withComma(double value, int decimals)
{
    return withPoint(value, decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace vorda
