/*
 * Appends time-stamped UTF-8 lines to the diagnostic log. WriteDiagnosticLine asks
 * DiagnosticLogPath for the file and opens and closes it for each line, so no handle is kept
 * between calls; LogHostLine wraps it for callers that must not see an exception.
 */
#include "host/host_log_win.h"

#include "host/main_window_geometry.h"
#include "host/utf_conversion_win.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>

namespace host {

namespace {

constexpr int lineUnits = 512;
constexpr int lineBytes = 1024;

} // namespace

std::wstring DiagnosticLogPath()
{
    PWSTR roaming = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) {
        // The shell wants this pointer freed after a failure too; null is allowed.
        CoTaskMemFree(roaming);
        return {};
    }
    std::wstring path(roaming);
    CoTaskMemFree(roaming);
    const std::wstring product = ToUtf16(productName);
    if (product.empty())
        return {};
    // CreateDirectoryW makes one level at a time, so parents come first; a folder already there
    // just makes the call fail.
    for (const std::wstring& folder : {std::wstring(L"com.oxvale"), product, std::wstring(L"logs")}) {
        path += L'\\';
        path += folder;
        CreateDirectoryW(path.c_str(), nullptr);
    }
    return path + L"\\diagnostic.log";
}

void WriteDiagnosticLine(const wchar_t* text)
{
    OutputDebugStringW(text);
    OutputDebugStringW(L"\r\n");
    const std::wstring path = DiagnosticLogPath();
    if (path.empty())
        return;
    // Binary mode keeps the line feed from becoming a carriage return and line feed.
    FILE* file = _wfopen(path.c_str(), L"ab");
    if (!file)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t line[lineUnits];
    // Negative when the line does not fit in lineUnits; nothing is then written.
    const int units = std::swprintf(line, lineUnits, L"%04u-%02u-%02uT%02u:%02u:%02u native %ls\n",
                                    unsigned(now.wYear), unsigned(now.wMonth), unsigned(now.wDay),
                                    unsigned(now.wHour), unsigned(now.wMinute), unsigned(now.wSecond), text);
    char bytes[lineBytes];
    // The length -1 converts the terminating null as well, so size counts it and the write below
    // leaves it out.
    const int size = units < 0 ? 0
                               : WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, line, -1, bytes, lineBytes,
                                                     nullptr, nullptr);
    if (size > 1)
        std::fwrite(bytes, 1, std::size_t(size - 1), file);
    std::fflush(file);
    std::fclose(file);
}

void LogHostLine(const wchar_t* text)
{
    if (!text)
        return;
    // Building the path allocates strings, which can throw.
    try {
        WriteDiagnosticLine(text);
    } catch (...) {
    }
}

} // namespace host
