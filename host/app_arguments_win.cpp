/*
 * Reads the arguments from the process's own wide command line and converts each to UTF-8.
 */
#include "host/app_arguments_win.h"

#include "host/utf_conversion_win.h"

#include <windows.h>
#include <shellapi.h>

namespace host {

std::vector<std::string> AppArgumentsFromCommandLine()
{
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(ToUtf8(split[i]));
    // One block holds the pointers and the strings, so it is freed after the last conversion.
    LocalFree(split);
    return arguments;
}

} // namespace host
