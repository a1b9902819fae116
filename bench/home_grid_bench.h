#pragma once

// The child-process argument that runs the home grid measurement itself.
inline constexpr const char* homeGridChildArgument = "--home-grid-child";

// The home grid over 10,000 items (the standard layout and six tiles with types and calibres):
// the first paint with every count and the time from one item save until every tile shows its new
// count, each beside the bare live lists of the same rows, with the queries run per write.
void homeGridBench(const char* program);
// The child's part: needs a widget application.
int homeGridChild(int argc, char** argv);
