#pragma once

#include <QString>

#include <optional>

// Amounts of money typed in a form, held as whole cents.
namespace ui {

// The typed amount in whole cents, read from its decimal digits (never through a floating-point
// number): every "," and "$" dropped, then an optional sign, digits and at most one ".";
// fractions of a cent round to the nearest cent, halves away from zero (1.005 gives 101). None
// for an empty or unreadable text and for an amount whose cents do not fit a whole number.
std::optional<qint64> centsFromText(const QString& text);
// Whole cents as an amount with exactly two decimals: 5 gives "0.05", -150 gives "-1.50".
QString amountText(qint64 cents);

} // namespace ui
