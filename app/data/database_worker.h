#pragma once

#include "app/data/connection.h"
#include "app/data/free_where_made.h"
#include "app/data/table_marks.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

namespace data {

class KeptOnWorker;

// The one thread that owns the SQLite connection. Jobs run in the order they were given; the file
// is opened (and its open steps run) when the first job arrives. After a job that wrote, what it
// wrote (the tables, and in each the rows) is announced on the thread that owns this object,
// before its future completes; a transaction's writes once it ends.
// What its jobs made is given back to it to be freed between its jobs (freeWhereMade with
// MadeOn::worker).
class DatabaseWorker : public QObject {
    Q_OBJECT
public:
    using OpenStep = std::function<void(Connection&)>;

    explicit DatabaseWorker(QString path, QObject* parent = nullptr);
    ~DatabaseWorker() override;

    const QString& path() const { return path_; }

    // Adds a step that runs on every open of the file, after the earlier ones and before any job.
    void addOpenStep(OpenStep step);

    // Runs f(Connection&) on the worker; the future carries its result or its exception.
    template <class F>
    auto run(F f) -> QFuture<std::invoke_result_t<F&, Connection&>>
    {
        return submit(std::move(f), Place::last);
    }
    // The same, ahead of every job waiting that was not itself given first: for a read the user
    // waits for while the worker has a queue of reads nobody waits for yet (a list's first rows
    // opened right after an unlock). Jobs given first run in the order given. The job running
    // now ends first; a job given first must be short and must not depend on the jobs it
    // passes.
    template <class F>
    auto runFirst(F f) -> QFuture<std::invoke_result_t<F&, Connection&>>
    {
        return submit(std::move(f), Place::first);
    }

private:
    enum class Place { last, first };

    template <class F>
    auto submit(F f, Place place) -> QFuture<std::invoke_result_t<F&, Connection&>>
    {
        using R = std::invoke_result_t<F&, Connection&>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        post(place, [this, promise, f = std::move(f)](Connection& connection) mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    f(connection);
                    announceWrites(connection);
                } else {
                    R result = f(connection);
                    announceWrites(connection);
                    promise->addResult(std::move(result));
                }
            } catch (...) {
                announceWrites(connection);
                promise->setException(std::current_exception());
            }
            promise->finish();
        }, [promise](std::exception_ptr error) {
            promise->setException(error);
            promise->finish();
        });
        return future;
    }

public:
    // Finishes the queued jobs, frees what it was given, closes the connection and stops the
    // thread. Later jobs fail; what is given to it to free afterwards goes to the pool.
    void close();

    // Announces a change to every row of tables that SQLite did not report (for example a
    // restored file).
    void markTablesUpdated(const QSet<QString>& tables);

    // What readings keep here between their reads; let go of once the thread has stopped.
    KeptOnWorker& kept() const { return *kept_; }

signals:
    void tablesUpdated(const data::TableMarks& marks);

private:
    friend class MadeOn;
    friend class DatabaseWorkerFreeing;

    // The thread with its queue of jobs, the open steps and the connection it owns.
    class Queue;

    void post(Place place, std::function<void(Connection&)> body, std::function<void(std::exception_ptr)> fail);
    void announceWrites(Connection& connection);

    const QString path_;
    // Before the queue, so that it goes after the thread that uses it.
    const std::unique_ptr<KeptOnWorker> kept_;
    const std::unique_ptr<Queue> queue_;
    // Handed to whatever frees later, wherever that is (MadeOn::worker); shut as the worker goes.
    const std::shared_ptr<DatabaseWorkerFreeing> freeing_;
};

// The way to a worker's queue of things to free. It outlives the worker: once the worker is
// closed or gone it takes nothing.
class DatabaseWorkerFreeing {
public:
    explicit DatabaseWorkerFreeing(DatabaseWorker& worker) : worker_(&worker) {}

    // Queues held to be freed on the worker between its jobs, the memory given back after it when
    // it is large. False when the worker takes nothing any more: the caller keeps held.
    bool give(std::shared_ptr<void>& held, HeldSize size);

private:
    friend class DatabaseWorker;

    void shut();

    std::mutex mutex_;
    DatabaseWorker* worker_;
};

} // namespace data
