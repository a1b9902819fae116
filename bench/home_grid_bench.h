#pragma once

#include <vector>

// The child-process argument that runs the home grid measurement itself.
inline constexpr const char* homeGridChildArgument = "--home-grid-child";

// The home grid over the given numbers of items (the standard layout and six tiles with types and
// calibres), each in a child process of its own: the first paint with every count and the time
// from one item save until every tile shows its new count, each beside the database's own read of
// the same columns, with the queries run per write.
void homeGridBench(const char* program, const std::vector<int>& itemCounts);
// The child's part: needs a widget application; its second argument is the number of items.
int homeGridChild(int argc, char** argv);
