#pragma once

#include <QString>

namespace platform {

// The calling thread's stack, one frame a line, innermost first, without this function's own
// frame. Empty when it cannot be read.
QString currentStackTrace();

} // namespace platform
