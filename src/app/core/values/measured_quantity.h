#pragma once

#include <QString>

namespace vorda {

// Reading and limiting the quantity of a product sold by weight or length ("KG", "M").
// The failures are FormatErrors whose message is meant for the operator.
class MeasuredQuantity {
public:
    // A quantity at or above this is refused: the back office keeps quantities in a
    // decimal column that a larger number would overflow.
    static constexpr double kQuantityLimit = 1e14;
    // A total at or above this is refused for the same reason (and it is nearly always a
    // scale or typing slip).
    static constexpr double kTotalLimit = 1e10;

    // The quantity decimals a unit takes: the configured quantity decimals clamped to 3..4
    // for "KG" (a scale reads grams) and to 0..4 otherwise.
    static int decimals(int quantityDecimals, bool isKg);

    // The typed quantity: trimmed, "," read as ".", digits with at most one point and at
    // most `decimals` fraction digits (trailing zeros do not count), above 0 and below
    // kQuantityLimit.
    static double parse(const QString &text, int decimals);

    // quantity × unitPrice; fails when that is not finite or reaches kTotalLimit.
    static double subtotal(double quantity, double unitPrice);

    // The text a quantity field starts with: the quantity with exactly `decimals`
    // decimals and a point when it reads back as a valid quantity; else its shortest
    // plain form, unchanged, so the operator sees what was asked for and corrects it.
    static QString initialText(int decimals, double quantity);

    // The value rounded to exactly `decimals` places, with a decimal comma ("1,500").
    static QString withComma(double value, int decimals);
    // The same with a point, as quantities travel ("1.500").
    static QString withPoint(double value, int decimals);
};

} // namespace vorda
