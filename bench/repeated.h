#pragma once

// Repeated measurement: every figure the benchmark prints is the median of several runs with the
// spread of those runs, and figures printed side by side are measured in alternating runs so that
// both see the same state of the machine (single runs here move by half their size either way).

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <vector>

namespace bench {

// The runs of one figure, in the unit the measurement returned.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
    int runs = 0;
    // Every run's figure, in the order of the runs.
    std::vector<double> samples;
};

Spread spreadOf(std::vector<double> samples);

// Runs measure `runs` times and returns the median with its spread.
Spread repeated(int runs, const std::function<double()>& measure);

// Runs the measures in turn, first to last and again, `runs` rounds; one Spread per measure, in order.
std::vector<Spread> alternating(int runs, const std::vector<std::function<double()>>& measures);

// Milliseconds since the timer started, to the nanosecond.
double elapsedMs(const QElapsedTimer& timer);

// Milliseconds taken by work.
double millisecondsOf(const std::function<void()>& work);

// "12.3 ms (11.9–13.0, 7 runs)" for a Spread of milliseconds; digits after the point as given.
QString describe(const Spread& spread, const char* unit = "ms", int decimals = 1);

// The ratio of two medians with the ratios of their extremes: "1.05x (0.98–1.12)".
QString describeRatio(const Spread& ours, const Spread& baseline);

} // namespace bench
