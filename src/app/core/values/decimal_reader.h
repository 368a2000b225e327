#pragma once

#include <QString>

#include <optional>

namespace vorda {

// The one reader of a decimal number in text, typed by the operator or carried in a field:
// blanks around it are ignored and every "," reads as the decimal point, so "1,5" and
// "1.5" are both one and a half. The number is an optional sign, digits with at most one
// point and an optional exponent ("1e3"). Whatever the process locale is, it reads the
// same. None when the text is no such number, or the number is not finite.
class DecimalReader {
public:
    static std::optional<double> read(const QString &text);
};

} // namespace vorda
