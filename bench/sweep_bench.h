#pragma once

#include <QString>

#include <vector>

// The child-process argument that makes the sweep's collection or runs the sweep over it.
inline constexpr const char* sweepChildArgument = "--sweep-child";

// The sweep: the program started over a collector's collection, unlocked, and every screen a
// person can reach opened and every action each offers run, on the one window. For each action
// it prints the UI thread's longest gap less its waits for a processor, beside the idle timer's
// for as long, at the smaller and the larger item count (3,000 and 30,000 unless counts are
// given), their ratio, and the longest gap in a few seconds of quiet after the action, where a
// late stall shows. Goals: every action <= 50 ms at the larger count and no more than 12x its
// cost at the smaller. only, when given, names one screen (its steps alone run, after the
// unlock); "sweep list" names every screen.
void sweepBench(const char* program, const QString& only, std::vector<int> counts);
// The child's part: makes the collection, or runs the sweep and prints one line per action.
int sweepChild(int argc, char** argv);
