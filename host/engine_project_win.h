#pragma once

#include <string>
#include <vector>

namespace host {

// What the host hands the application module when it makes the view: the entry-point arguments,
// UTF-8, in command-line order. The module is linked into the program, so there is no folder of
// engine files to name.
struct EngineProject {
    std::vector<std::string> entryArguments;
};

} // namespace host
