#pragma once

// The child-process argument that makes estate packets in the program's window.
inline constexpr const char* estateWindowChildArgument = "--estate-window-child";

// The estate packet as a person makes it in the program's window over the sweep's collector's
// collection (30,000 items unless a count is given): from "Create estate packet" through the pick
// dialog's "Continue" until the packet's page shows. The medians of runs in fresh processes: how
// long it took, the UI thread's longest gap less its waits for a processor, the process's peak
// memory over what it held idle before, what it still held a few seconds after the packet's page
// was left, the steps the progress named in order, and how soon Cancel ended the job when pressed
// at a quarter, half and three quarters of the time a whole packet took; between the second and
// the third cancel a packet is made again, and what was still held after it is measured too,
// with the peak of the whole run.
void estateWindowBench(const char* program, int items);
// The child's part: one run; prints its line of figures.
int estateWindowChild(int argc, char** argv);
