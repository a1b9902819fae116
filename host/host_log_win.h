#pragma once

#include <string>

namespace host {

// The shared diagnostic log in the user's roaming application data folder: "com.oxvale", the
// product name, "logs", "diagnostic.log". The folders are created on the way, errors ignored;
// empty when the roaming folder is unknown. Rebuilt on every call.
std::wstring DiagnosticLogPath();

// Sends the text to the debugger output, then appends the line "YYYY-MM-DDTHH:MM:SS native
// <text>\n" (local time, UTF-8) to the log. A line over 1023 bytes is not written; every failure
// is ignored.
void WriteDiagnosticLine(const wchar_t* text);

// WriteDiagnosticLine for the window's own sites: nothing for no text, and nothing escapes.
void LogHostLine(const wchar_t* text);

} // namespace host
