#pragma once

// The child-process argument that opens a backup in the program's window.
inline constexpr const char* backupWindowChildArgument = "--backup-window-child";

// Opening a backup, writing one, merging one and replacing the collection from one as a person does
// in the program's window, over the sweep's collector's collection (30,000 items unless a count is
// given) and a backup of it: "Open a backup", its password, until the comparison shows; "Create
// backup" until the file is offered; with one in ten firearms deleted since the backup, the merge's
// choices shown, "Use the backup for all" and "Save merge" until saved; then "Replace entire
// collection" until the collection is replaced. Per action, the medians of runs in fresh processes: how long it
// took, the UI thread's longest gap less its waits for a processor, the process's peak memory over
// what it held idle before, and what it still held a few seconds after its page was left.
void backupWindowBench(const char* program, int items);
// The child's part: makes the backup, or runs one action over it; prints its line of figures.
int backupWindowChild(int argc, char** argv);
