#include "bench/worker_time.h"

#include "app/data/app_database.h"
#include "bench/event_wait.h"

#include <QFile>
#include <QFuture>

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
    return stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

void settleWorker(data::AppDatabase& database)
{
    for (int job = 0; job < 2; ++job)
        waitFor(database.run([](data::Connection&) { return 0; }));
}

} // namespace bench
