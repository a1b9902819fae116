/*
 * Turns repeated measurements into a median with its extremes and formats them for printing. A
 * single measure is run as an alternation of one, so all runs share one loop.
 */
#include "bench/repeated.h"

#include <QElapsedTimer>

#include <algorithm>

namespace bench {

Spread spreadOf(std::vector<double> samples)
{
    Spread spread;
    // Copied before the sort, as the Spread keeps the order of the runs.
    spread.samples = samples;
    // Without samples the figures stay 0; front() and the median need at least one.
    if (samples.empty())
        return spread;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // Samples 1, 2, 4 and 9 give (2 + 4) / 2 = 3; an odd count takes the middle one.
    spread.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    spread.low = samples.front();
    spread.high = samples.back();
    spread.runs = int(n);
    return spread;
}

Spread repeated(int runs, const std::function<double()>& measure)
{
    return alternating(runs, { measure }).front();
}

std::vector<Spread> alternating(int runs, const std::vector<std::function<double()>>& measures)
{
    std::vector<std::vector<double>> samples(measures.size());
    for (int round = 0; round < runs; ++round)
        for (std::size_t i = 0; i < measures.size(); ++i)
            samples[i].push_back(measures[i]());
    std::vector<Spread> spreads;
    for (auto& each : samples)
        spreads.push_back(spreadOf(std::move(each)));
    return spreads;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return elapsedMs(timer);
}

QString describe(const Spread& spread, const char* unit, int decimals)
{
    return QStringLiteral("%1 %2 (%3–%4, %5 runs)")
        .arg(spread.median, 0, 'f', decimals)
        .arg(QString::fromUtf8(unit))
        .arg(spread.low, 0, 'f', decimals)
        .arg(spread.high, 0, 'f', decimals)
        .arg(spread.runs);
}

QString describeRatio(const Spread& ours, const Spread& baseline)
{
    // A baseline of 0 gives 0 instead of a division by zero.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    // The extremes are crossed to give the widest range: 10 (9–12) against 8 (6–10) prints 1.25x
    // (0.90–2.00).
    return QStringLiteral("%1x (%2–%3)")
        .arg(ratio(ours.median, baseline.median), 0, 'f', 2)
        .arg(ratio(ours.low, baseline.high), 0, 'f', 2)
        .arg(ratio(ours.high, baseline.low), 0, 'f', 2);
}

} // namespace bench
