#pragma once

#include <string>
#include <vector>

namespace host {

// The arguments of the process's command line after the program path, split by the system's
// own rules, each as UTF-8 (ToUtf8); one that cannot be converted stays in its place as "".
// Empty when the command line cannot be split.
std::vector<std::string> AppArgumentsFromCommandLine();

} // namespace host
