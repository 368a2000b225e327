#pragma once

#include <optional>

namespace vorda {

// The one tolerance money amounts are compared with: half a cent. Amounts are doubles, so a
// difference written as exactly 0.005 may fall on either side (10.00 against 10.005 is
// outside, 1.00 against 1.005 within); a difference that is not a number counts as
// different.
struct MoneyTolerance {
    static constexpr double kTolerance = 0.005;

    // |a - b| at most 0.005.
    static bool within(double a, double b);
    // Absent counts as 0.
    static bool within(std::optional<double> a, std::optional<double> b);
    // |a - b| more than 0.005, or not a number: the amounts differ.
    static bool differs(double a, double b) { return !within(a, b); }
    // `value` is more than 0.005 above `limit` (over a limit), or either is not a number.
    static bool exceeds(double value, double limit);
    // Something remains to pay: `amount` more than 0.005, or not a number.
    static bool remains(double amount);
    // `value` is below `reference` by more than 0.005, or either is not a number.
    static bool below(double value, double reference);
};

} // namespace vorda
