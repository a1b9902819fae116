#pragma once

#include <QString>

#include <atomic>

namespace platform {

// The path of the shared diagnostic log as the host computes it: the data folder, then "logs",
// then "diagnostic.log". The folders are created (privately) when missing, errors ignored. Empty
// when the user's data location is unknown.
QString diagnosticLogPath();

// Appends one host line to the diagnostic log: the local time as YYYY-MM-DDTHH:MM:SS, " native ",
// the text and a line feed, in UTF-8. A line longer than 1023 bytes is not written; every
// failure is ignored. The text also goes to the debugging output.
void writeDiagnosticLine(const QString& text);

// The local time's offset from UTC, in seconds, when the last line was stamped (0 before the
// first). The abort handler stamps its own line with it, since it cannot ask for the local time.
extern std::atomic<int> utcOffsetOfLastLine;

} // namespace platform
