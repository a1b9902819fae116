#pragma once

#include <vector>

// The child-process argument that runs the item picker measurement itself.
inline constexpr const char* pickerChildArgument = "--picker-child";

// The item picker over the given numbers of firearms in the encrypted database, offering the
// kinds the administration tab offers, each count in a child process of its own: the first
// opening until the rows are painted with the UI thread's longest gap while it opens (less its
// waits for a processor) and the memory it takes, one search keystroke and one tick while
// selecting, each with its paint.
void pickerBench(const char* program, const std::vector<int>& itemCounts);
// The child's part: needs a widget application; its second argument is the number of items.
int pickerChild(int argc, char** argv);
