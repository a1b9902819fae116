#pragma once

#include "app/data/database_worker.h"
#include "app/data/step_jobs.h"
#include "app/data/transaction.h"
#include "app/util/cancel_token.h"
#include "app/util/errors.h"
#include "app/util/progress_relay.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <functional>
#include <iterator>
#include <vector>

namespace data {

template <class T>
using TransactionStep = std::function<T(Connection&, int index)>;

// Runs step(connection, index) for every index below count, in order, each in a transaction of
// its own, as jobs of the worker cut as `jobs` says (one step at least per job). Before each step
// the cancel token is read: once it is requested no further step starts, and the run ends without
// a failure. After each step, progress gets the steps done of count. Gives the results of the
// steps done: all of them, or those before the cancel or the failure. A step that throws rolls
// back its own transaction and ends the run with its failure; the steps before it stay written.
// The worker gone between two jobs ends it with StateError, a job the worker refuses with its
// failure.
template <class T>
QCoro::Task<StepsDone<T>> eachInOwnTransaction(QPointer<DatabaseWorker> worker, int count, TransactionStep<T> step,
                                               ProgressRelay progress, CancelToken cancel, StepJobs jobs = {})
{
    StepsDone<T> run;
    run.done.reserve(size_t(std::max(count, 0)));
    while (int(run.done.size()) < count && !cancel.isRequested() && !run.failure) {
        if (!worker) {
            run.failure = std::make_exception_ptr(StateError("The collection is closed."));
            break;
        }
        const int from = int(run.done.size());
        QFuture<StepsDone<T>> running = worker->run([from, count, step, progress, cancel, jobs](Connection& connection) {
            StepsDone<T> job;
            QElapsedTimer clock;
            clock.start();
            for (int index = from; index < count && !cancel.isRequested(); ++index) {
                if (!job.done.empty() &&
                    (int(job.done.size()) >= jobs.steps || clock.elapsed() >= qint64(jobs.time.count())))
                    break;
                try {
                    job.done.push_back(inTransaction(connection, [&] { return step(connection, index); }));
                } catch (...) {
                    job.failure = std::current_exception();
                    break;
                }
                progress(JobProgress{index + 1, count});
            }
            return job;
        });
        StepsDone<T> job;
        try {
            job = co_await running;
        } catch (...) {
            // The job did not run (the worker closed): nothing of it was written.
            job.failure = std::current_exception();
        }
        run.done.insert(run.done.end(), std::make_move_iterator(job.done.begin()),
                        std::make_move_iterator(job.done.end()));
        run.failure = job.failure;
    }
    co_return run;
}

} // namespace data
