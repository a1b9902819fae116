#include "host/failure_handlers.h"

#include "host/abort_line.h"
#include "host/host_log_win.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <cwchar>

namespace host {

namespace {

constexpr int invalidParameterUnits = 256;

// The abort sentence in UTF-16, made before any handler can run.
wchar_t abortLine[sizeof abortText];

void onAbort(int)
{
    WriteDiagnosticLine(abortLine);
    std::signal(SIGABRT, SIG_DFL);
}

// Logs the call and lets the run-time function that found the bad parameter fail with its own
// error result.
void onInvalidParameter(const wchar_t*, const wchar_t* function, const wchar_t*, unsigned int, uintptr_t)
{
    wchar_t text[invalidParameterUnits];
    std::swprintf(text, invalidParameterUnits, L"invalid parameter in %ls", function ? function : L"unknown");
    WriteDiagnosticLine(text);
}

} // namespace

void installFailureHandlers()
{
    for (std::size_t i = 0; i < sizeof abortText; ++i)
        abortLine[i] = wchar_t(abortText[i]);
    std::signal(SIGABRT, onAbort);
    _set_invalid_parameter_handler(onInvalidParameter);
    WriteDiagnosticLine(L"runner started");
}

} // namespace host
