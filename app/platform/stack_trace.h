#pragma once

#include <QString>

namespace platform {

// The calling thread's stack, one frame a line, innermost first, leaving out the given number of
// innermost frames (this function's own frame is always left out). Empty when it cannot be read.
QString currentStackTrace(int framesToSkip = 0);

} // namespace platform
