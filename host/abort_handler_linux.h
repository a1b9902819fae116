#pragma once

namespace host {

// Opens the log file for the abort handler, once (append-only, created private when missing),
// and installs the handler of SIGABRT: it writes the abort line to the file and to standard
// error with one write each, sets SIGABRT back to its default action and raises it again, so
// that the process ends by SIGABRT however the signal came. The handler only uses calls that are
// safe in a signal handler. False when the file cannot be opened or the handler not installed.
bool installAbortHandler(const char* logPath);

} // namespace host
