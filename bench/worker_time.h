#pragma once

#include <sys/types.h>

#include <functional>

namespace data {
class AppDatabase;
class Connection;
} // namespace data

namespace bench {

// The time the database worker's thread has spent on a processor, as the kernel counts it for
// that thread: what the worker itself did, not how long it waited for a processor on a busy
// machine, nor what other threads did meanwhile.
class WorkerTime {
public:
    // Asks the worker for its thread.
    explicit WorkerTime(data::AppDatabase& database);

    // Milliseconds on a processor since the thread started.
    double milliseconds() const;

private:
    pid_t thread_ = 0;
};

// Milliseconds the worker's thread spends on a processor running job once, after a run to warm
// the database's page cache, the median of runs.
double workerMillisecondsOf(data::AppDatabase& database, const std::function<void(data::Connection&)>& job, int runs);

// Waits until the worker has run what is queued and freed what it was given back: two empty jobs
// in turn, as what was given to be freed waits behind one job at most.
void settleWorker(data::AppDatabase& database);

} // namespace bench
