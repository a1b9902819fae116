#pragma once

#include <QString>

#include <optional>

// How AppState writes and reads the values of its device preferences: a flag is "1" or "0", a
// count is a whole number in decimal.
namespace preferenceValues {

QString flagText(bool on);
// True only for a stored "1".
bool isFlagOn(const std::optional<QString>& text);
// True only for a stored "0"; for the flags that are on until turned off.
bool isFlagOff(const std::optional<QString>& text);
// The stored whole number; none when nothing is stored or the text is not a whole number.
std::optional<int> wholeNumber(const std::optional<QString>& text);

} // namespace preferenceValues
