/*
 * Checks and groups CPF and CNPJ numbers. Both validators test the length and refuse one repeated
 * digit, then recompute two check digits from a weighted sum modulo 11. The second sum also covers
 * the first check digit, so the two are compared in order. The CPF side borrows
 * CNPJValidator::strip for its cleaning.
 */
#include "app/core/values/tax_id_validators.h"

#include "app/core/values/digits.h"

namespace vorda {

namespace {

bool oneRepeatedDigit(const QString &digits)
{
    return !digits.isEmpty() && digits.count(digits.front()) == digits.size();
}

int digitAt(const QString &digits, qsizetype i)
{
    return digits.at(i).unicode() - '0';
}

int checkDigitFromSum(int sum)
{
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

// Weights run from n + 1 down to 2 over the n digits.
int cpfCheckDigit(const QString &digits, qsizetype n)
{
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += digitAt(digits, i) * int(n + 1 - i);
    return checkDigitFromSum(sum);
}

// Weights 2 to 9 from the right, then again from 2.
int cnpjCheckDigit(const QString &digits, qsizetype n)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = n - 1; i >= 0; --i) {
        sum += digitAt(digits, i) * weight;
        // Over 12 digits the weights read 5 4 3 2 9 8 7 6 5 4 3 2 from the left.
        weight = weight == 9 ? 2 : weight + 1;
    }
    return checkDigitFromSum(sum);
}

} // namespace

bool CPFValidator::isValid(const QString &text, bool strip)
{
    const QString digits = strip ? CNPJValidator::strip(text) : text;
    if (digits.size() != 11 || !isAllDigits(digits))
        return false;
    // A run such as 11111111111 satisfies both check sums, so it has to be refused separately.
    if (oneRepeatedDigit(digits) || digits == QLatin1String("12345678909"))
        return false;
    return cpfCheckDigit(digits, 9) == digitAt(digits, 9)
        && cpfCheckDigit(digits, 10) == digitAt(digits, 10);
}

QString CPFValidator::format(const QString &text)
{
    const QString d = CNPJValidator::strip(text);
    if (d.size() != 11)
        return d;
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3)
        + QLatin1Char('-') + d.mid(9, 2);
}

QString CNPJValidator::strip(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

bool CNPJValidator::isValid(const QString &text)
{
    const QString digits = strip(text);
    // The length test comes first because digitAt reads positions 12 and 13 without checking.
    if (digits.size() != 14 || oneRepeatedDigit(digits))
        return false;
    return cnpjCheckDigit(digits, 12) == digitAt(digits, 12)
        && cnpjCheckDigit(digits, 13) == digitAt(digits, 13);
}

QString CNPJValidator::format(const QString &text)
{
    const QString d = strip(text);
    if (d.size() != 14)
        return d;
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3)
        + QLatin1Char('/') + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

} // namespace vorda
