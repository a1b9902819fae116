#pragma once

#include <QByteArray>

namespace security {

// PBKDF2 with HMAC-SHA256 and a 32-byte output (one block). A count of 1 or less gives U1.
// Safe to run on any thread.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

// Compares every byte, whatever the first difference; false at once only for unequal lengths.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace security
