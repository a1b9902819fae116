#pragma once

#include <chrono>
#include <exception>
#include <limits>
#include <vector>

namespace data {

// How a run of steps, each in a transaction of its own, is cut into jobs of the database worker
// (eachInOwnTransaction). The tables a job wrote are announced when the job ends, and the live
// queries over them (the lists on screen) run again then, once per job: a job per step would run
// them again after every step, and each step would wait behind them.
struct StepJobs {
    // A job takes no further step once it has run this long...
    std::chrono::milliseconds time{2000};
    // ...or has taken this many.
    int steps = std::numeric_limits<int>::max();
};

// What a run of steps did: the results of the steps done, in order, and the failure that ended
// it early, if one did (the steps after it did not run).
template <class T>
struct StepsDone {
    std::vector<T> done;
    std::exception_ptr failure;
};

} // namespace data
