#pragma once

// Runs this benchmark program again as a measuring child, so that figures such as peak memory are
// the child's measurement alone, and gives the words of the one line the child prints.

#include <QStringList>

#include <vector>

namespace bench {

// Throws std::runtime_error, with the child's error output, when the child fails or prints
// fewer than `figureCount` words.
QStringList childFigures(const char* program, const QStringList& arguments, int figureCount, int timeoutMs);
// Everything the child printed; throws as childFigures does when it fails.
QString childOutput(const char* program, const QStringList& arguments, int timeoutMs);
// Runs the child named by `childArgument` once per item count, each given its count, and prints
// what each printed, or a line that names `what` and the count when it failed.
void printChildPerCount(const char* program, const char* childArgument, const std::vector<int>& itemCounts,
                        const char* what);
// The machine's load average over the last 1, 5 and 15 minutes, as /proc/loadavg gives it: how
// busy the machine was beside the figures measured.
QString loadAverage();
// The figures of runs of the child, each in a fresh process: the line of each run that starts
// with "@" gives one figure for each of the columns, and is printed as it comes; the words after
// them on the last run's line are kept whole. Throws what childOutput throws.
struct ChildRuns {
    std::vector<std::vector<double>> figures; // per column, one per run
    QStringList rest;
};
ChildRuns childRuns(const char* program, const QStringList& arguments, int columns, int runs);
// How many runs a measurement in the window makes: QUELBROOK_BENCH_RUNS, 3 when it is not set.
int benchRuns();

} // namespace bench
