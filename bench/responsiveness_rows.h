#pragma once

// The responsiveness lines of the lists over the shared row model:
// - "archive": the UI thread's longest gap while the archive page of 1,000 archived firearms
//   opens, while an unrelated write (an item in the collection saved) runs, and while a Restore
//   runs, each beside the same timer with nothing running for as long;
// - "move": at 50,000 firearms, the item renamed so that it moves from the middle of the list to
//   its top, as the list shows it (the gap beside the idle timer, and whether the current row
//   stayed on the item), and the model's own diff of a one-row move beside that of an unchanged
//   delivery.
// `runs` alternating runs of each.
void archiveResponsiveness(int runs);
void moveResponsiveness(int runs);
