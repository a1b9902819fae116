/*
 * Measures the processor time of the database worker's thread, either from outside through the
 * kernel's figures for that thread or from inside a job with the thread's own clock. Jobs are
 * queued on the database and awaited by waitFor, which runs the caller's events until the future
 * has finished.
 */
#include "bench/worker_time.h"

#include "app/data/app_database.h"
#include "bench/event_wait.h"
#include "bench/repeated.h"

#include <QFile>
#include <QFuture>

#include <ctime>
#include <vector>

#include <unistd.h>

namespace bench {

namespace {

template <class T>
T waitFor(QFuture<T> future)
{
    runEventsUntil([&future] { return future.isFinished(); });
    return future.result();
}

} // namespace

// gettid runs inside the job, so it names the worker's thread and not the caller's.
WorkerTime::WorkerTime(data::AppDatabase& database)
    : thread_(waitFor(database.run([](data::Connection&) { return ::gettid(); })))
{
}

double WorkerTime::milliseconds() const
{
    // The first figure of the thread's schedstat: nanoseconds on a processor.
    QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(thread_));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // A first field of 2500000 gives 2.5.
    return stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

double workerMillisecondsOf(data::AppDatabase& database, const std::function<void(data::Connection&)>& job, int runs)
{
    const auto threadMilliseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    std::vector<double> samples;
    // Run 0 is the warm-up: with runs at 5 the job runs six times and five samples are kept.
    for (int run = 0; run <= runs; ++run) {
        // The clock counts the calling thread only, so both readings are taken within the job.
        const double taken = waitFor(database.run([job, threadMilliseconds](data::Connection& connection) {
            const double start = threadMilliseconds();
            job(connection);
            return threadMilliseconds() - start;
        }));
        if (run > 0)
            samples.push_back(taken);
    }
    return spreadOf(samples).median;
}

void settleWorker(data::AppDatabase& database)
{
    for (int job = 0; job < 2; ++job)
        waitFor(database.run([](data::Connection&) { return 0; }));
}

} // namespace bench
