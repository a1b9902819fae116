#pragma once

#include <vector>

// The child-process argument that measures the bulk actions over one collection size.
inline constexpr const char* bulkChildArgument = "--bulk-child";

// The line "bulk": over a collection of each count of firearms (15,000 and 30,000 when none are
// given), the item list open at the program's size with every row shown; select all, unselect
// all, and each bulk action over every item (set type, archive, delete, each with its undo; a
// delete whose undo window is dismissed, so that its files are removed; mark cleaned with its
// undo). For each: the UI thread's longest gap, that gap less its waits for a processor, and how
// long the action took to its undo bar. One run each, in a process per count, beside the same
// timer with nothing running for three seconds. An action that has not finished after ten minutes
// is reported with how far it came, and ends that count's measurement.
void bulkResponsiveness(const char* program, const std::vector<int>& counts);
// The child's part: measures one count.
int bulkChild(int argc, char** argv);
