#pragma once

// The argument that runs the sweep's own check instead of a measurement.
inline constexpr const char* sweepCheckArgument = "sweep-check";

// Checks the sweep's driver on a window of its own, offscreen: a step ends only once what it
// waits for has shown (its rows painted), and a step whose awaited rows never come, or come in a
// widget that is not shown, fails within its limit with a sentence naming them. Prints each
// check; 0 when all hold, 1 otherwise.
int sweepCheck(int argc, char** argv);
