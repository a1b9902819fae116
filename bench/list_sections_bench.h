#pragma once

#include <vector>

// The child-process argument that opens one section after another.
inline constexpr const char* listSectionsChildArgument = "--list-sections-child";

// The memory of the item list's kept rows over the given numbers of firearms of ten types, each in
// a child process of its own: "All" and nine sections of one type opened one after another, each
// until its search works, then closed; the memory the process holds after each.
void listSectionsBench(const char* program, const std::vector<int>& itemCounts);
// The child's part: needs a widget application; its second argument is the number of items.
int listSectionsChild(int argc, char** argv);
