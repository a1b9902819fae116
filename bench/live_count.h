#pragma once

#include <vector>

// Prints what one re-run of the live item count and of the home tiles' rows costs on the database
// thread at the given numbers of firearms, and one save, as the collection is now (its tables read
// straight through) and with the partial index of the active firearms that earlier builds added.
void liveCountTimes(const std::vector<int>& itemCounts);
