/*
 * Reduces a job's counts to one fraction, bytes before pieces.
 */
#include "app/util/job_progress.h"

#include <algorithm>

std::optional<double> JobProgress::fraction() const
{
    const auto clamped = [](double value) { return std::clamp(value, 0.0, 1.0); };
    // 50 of 200 bytes gives 0.25, whatever the pieces say.
    if (bytesTotal >= 1)
        return clamped(double(bytesDone) / double(bytesTotal));
    if (total >= 1)
        return clamped(double(done) / double(total));
    return std::nullopt;
}
