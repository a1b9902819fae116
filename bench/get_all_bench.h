#pragma once

#include <vector>

// The child-process argument that makes the measured collection or reads it once.
inline constexpr const char* getAllChildArgument = "--get-all-child";

// A repository's getAll over the given numbers of firearms in the encrypted database, beside the
// reading it replaced (a row object per record, then its record map): the milliseconds until the
// records are back on the calling thread and the memory the reading takes at its peak, each way
// measured in child processes of its own taken in turn.
void getAllBench(const char* program, const std::vector<int>& itemCounts);
// The child's part.
int getAllChild(int argc, char** argv);
