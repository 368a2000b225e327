#pragma once

#include <QString>

namespace vorda {

// A CPF is a person's tax number: 11 digits, the last two check digits.
struct CPFValidator {
    // With `strip` on, every non-digit is removed first; off, the text must already be
    // exactly eleven digits (anything else is not valid).
    static bool isValid(const QString &text, bool strip = true);
    // The digits grouped 000.000.000-00 when there are exactly 11, else the digits alone.
    static QString format(const QString &text);
};

// A CNPJ is a company's tax number: 14 digits, the last two check digits.
struct CNPJValidator {
    // The text without every character that is not a digit 0 to 9.
    static QString strip(const QString &text);
    static bool isValid(const QString &text);
    // The digits grouped 00.000.000/0000-00 when there are exactly 14, else the digits alone.
    static QString format(const QString &text);
};

} // namespace vorda
