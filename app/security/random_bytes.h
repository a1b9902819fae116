#pragma once

#include <QByteArray>

namespace security {

// The given number of bytes from the system's secure random source.
QByteArray randomBytes(int count);

} // namespace security
