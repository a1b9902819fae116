#pragma once

// This process's memory as Linux counts it (resident set and its peak), in megabytes.
namespace bench {

double residentMegabytes();
// The peak resident set since the start or the last resetPeakMemory().
double peakMegabytes();
// Starts the peak anew from the present resident set; the peak before it counts for
// lifetimePeakMegabytes.
void resetPeakMemory();
// The highest peak of the process's life.
double lifetimePeakMegabytes();

} // namespace bench
