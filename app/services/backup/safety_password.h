#pragma once

#include <QString>

namespace services {

// The characters of a safety-copy password: A–Z without I and O, a–z without l, 2–9.
inline const QString safetyPasswordAlphabet =
    QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
inline constexpr int safetyPasswordLength = 24;

// A new password of safetyPasswordLength characters, each drawn uniformly from the alphabet with
// the system's secure random source.
QString newSafetyPassword();

} // namespace services
