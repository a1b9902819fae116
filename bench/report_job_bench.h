#pragma once

// The child-process argument that runs the reports over a collection made by the sweep's maker.
inline constexpr const char* reportJobsChildArgument = "--report-jobs-child";

// The long reports as a person makes them in the program's window over a collector's collection
// (30,000 items unless a count is given): the collection report and the A&D ledger's PDF, each
// from its Create button until its preview shows, the preview then scrolled through to its end,
// the estate report as the packet writes it (its items gathered, then its pages written to a
// file, while the window runs), and the A&D ledger's page until its entries show. Per report, the
// medians of runs in fresh processes: how long it took, the UI thread's longest gap less its
// waits for a processor, the process's peak memory over what it held idle before, what it still
// held a few seconds after the preview (the page) was left, and how soon Cancel ended the job
// when pressed part-way.
void reportJobsBench(const char* program, int items);
// The collection report over the same collection printed to a PDF file as "Print to File (PDF)"
// prints it: its pages, the time, the file's size and the peak memory.
void reportPrintBench(const char* program, int items);
// The child's part: one run of the report of that number; prints its line of figures.
int reportJobsChild(int argc, char** argv);
