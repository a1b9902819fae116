#pragma once

#include <vector>

// Prints what one re-run of the live item count and of the home tiles' rows costs on the database
// thread at the given numbers of firearms, with the active-item partial index and without it, and
// what the index costs a save.
void liveCountTimes(const std::vector<int>& itemCounts);
