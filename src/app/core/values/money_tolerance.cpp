#include "app/core/values/money_tolerance.h"

#include <cmath>

namespace vorda {

bool MoneyTolerance::within(double a, double b)
{
    // NaN compares false: a difference that is not a number is not within.
    return std::abs(a - b) <= kTolerance;
}

bool MoneyTolerance::within(std::optional<double> a, std::optional<double> b)
{
    return within(a.value_or(0.0), b.value_or(0.0));
}

bool MoneyTolerance::exceeds(double value, double limit)
{
    return !(value - limit <= kTolerance);
}

bool MoneyTolerance::remains(double amount)
{
    return !(amount <= kTolerance);
}

bool MoneyTolerance::below(double value, double reference)
{
    return !(reference - value <= kTolerance);
}

} // namespace vorda
