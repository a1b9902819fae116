#pragma once

#include <string>
#include <vector>

namespace host {

// The program's arguments after the program path, in order, each as UTF-8. One that is not
// valid UTF-8 becomes "" in its place.
std::vector<std::string> appArgumentsFrom(int argc, char** argv);

} // namespace host
