#pragma once

// The UI thread's longest gap while a CSV import of 5,000 new firearm rows finishes and its page
// closes (from the press of Import until the page is gone), in a collection of 1,000, 10,000 and
// 50,000 items, beside the same timer with nothing running for as long; printed as the other
// responsiveness lines are. The collection lives in the program's data folder.
void importResponsiveness(int runs);
