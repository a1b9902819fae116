#pragma once

#include <vector>

// The child-process argument that runs the item list measurement itself.
inline constexpr const char* itemListChildArgument = "--item-list-child";

// The item list over the given numbers of firearms in the encrypted database, with trusts and a
// cover photo on one row in ten, each in a child process of its own: the first paint and the
// moment the search works (beside the database's own read of the same rows), one search
// keystroke, one saved item until the list shows it, one scroll from top to bottom, and the
// memory while opening and closing the list twenty times.
void itemListBench(const char* program, const std::vector<int>& itemCounts);
// The child's part: needs a widget application; its second argument is the number of items.
int itemListChild(int argc, char** argv);
