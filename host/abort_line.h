#pragma once

#include <cstddef>

namespace host {

// The sentence written when the process aborts. The lines above it in the log are the resize
// lines of the main window.
inline constexpr char abortText[] = "abort (SIGABRT). Last lines above are the resize that led here.";

// Writes the log line of an abort: the local time as YYYY-MM-DDTHH:MM:SS (secondsSinceEpoch in
// UTC plus utcOffsetSeconds), " native ", abortText and a line feed. Returns its length in bytes,
// or 0 when the buffer is too small. Arithmetic only, no allocation and no library call: safe in
// a signal handler.
std::size_t formatAbortLine(char* buffer, std::size_t capacity, long long secondsSinceEpoch,
                            int utcOffsetSeconds);

} // namespace host
