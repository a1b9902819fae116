#pragma once

// The child-process argument that measures the UI thread's responsiveness itself.
inline constexpr const char* responsivenessChildArgument = "--responsiveness-child";

// Runs each long job (estate packet, printing, backup snapshot, CSV reading, item sheet, opening
// a backup) while a 5 ms timer ticks on the UI thread, and prints the timer's longest gap beside
// the same timer with nothing running, in alternating runs, in a child process with widgets.
// only, when given, names the one job to run (estate, print, snapshot, csv, sheet, open, list,
// import, suggestions).
void responsivenessBench(const char* program, const char* only = nullptr);
// The child's part: prints the table.
int responsivenessChild(int argc, char** argv);
