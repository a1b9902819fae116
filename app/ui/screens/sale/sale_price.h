#pragma once

#include <QString>

#include <optional>

namespace ui {

// The price typed into a sale's price field, in cents: "$", "," and white space are ignored, the
// rest read as a decimal number digit by digit (never through binary fractions) and rounded to
// the cent, halves away from zero, so "1.005" is 101 cents. None when blank, when not a number,
// or when the cents do not fit a 64-bit whole number.
std::optional<qint64> saleCents(const QString& text);

// The field holds something (after trimming) that is no price.
bool isBadPrice(const QString& text);

} // namespace ui
