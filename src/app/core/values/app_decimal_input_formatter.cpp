/*
 * Judges the whole text of a decimal field in one scan that validate() and formatEditUpdate()
 * share. Nothing is reported as Intermediate: the empty text or a lone "," is already Acceptable,
 * so acceptance does not mean that the text converts to a number.
 */
#include "app/core/values/app_decimal_input_formatter.h"

namespace vorda {

AppDecimalInputFormatter::AppDecimalInputFormatter(QObject *parent)
    : QValidator(parent)
{
}

bool AppDecimalInputFormatter::isAcceptable(const QString &text)
{
    int separators = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // Both separators share one count, so "1,5" passes and "1.234,5" fails at the comma.
            if (++separators > 1)
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

QString AppDecimalInputFormatter::formatEditUpdate(const QString &oldValue,
                                                   const QString &newValue)
{
    return isAcceptable(newValue) ? newValue : oldValue;
}

QValidator::State AppDecimalInputFormatter::validate(QString &input, int &) const
{
    return isAcceptable(input) ? Acceptable : Invalid;
}

} // namespace vorda
