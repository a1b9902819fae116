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
// steps done, in order: all of them, or those before the cancel. A step that throws rolls back
// its own transaction and ends the run with its failure; the steps before it stay written. Ends
// in StateError when the worker is gone between two jobs.
template <class T>
QCoro::Task<std::vector<T>> eachInOwnTransaction(QPointer<DatabaseWorker> worker, int count, TransactionStep<T> step,
                                                 ProgressRelay progress, CancelToken cancel, StepJobs jobs = {})
{
    std::vector<T> done;
    done.reserve(size_t(std::max(count, 0)));
    while (int(done.size()) < count && !cancel.isRequested()) {
        if (!worker)
            throw StateError("The collection is closed.");
        const int from = int(done.size());
        QFuture<std::vector<T>> running = worker->run([from, count, step, progress, cancel, jobs](Connection& connection) {
            std::vector<T> results;
            QElapsedTimer clock;
            clock.start();
            for (int index = from; index < count && !cancel.isRequested(); ++index) {
                if (!results.empty() &&
                    (int(results.size()) >= jobs.steps || clock.elapsed() >= qint64(jobs.time.count())))
                    break;
                results.push_back(inTransaction(connection, [&] { return step(connection, index); }));
                progress(JobProgress{index + 1, count});
            }
            return results;
        });
        std::vector<T> job = co_await running;
        done.insert(done.end(), std::make_move_iterator(job.begin()), std::make_move_iterator(job.end()));
    }
    co_return done;
}

} // namespace data
