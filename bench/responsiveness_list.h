#pragma once

// The responsiveness line "list": the UI thread's longest gap while the item list of a collection
// of 1,000, 10,000 and 50,000 firearms opens, shows one saved item and closes, beside the same
// timer with nothing running for as long; `runs` alternating runs of each.
void listResponsiveness(int runs);
