#pragma once

#include "app/data/database_worker.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace data {

// The part of a live query that needs no template: it listens for table marks, gathers those of
// its tables for its next run, and says when a fresh result (or a failure) has arrived. Lives on
// the UI thread.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    LiveQueryBase(DatabaseWorker& worker, QSet<QString> tables, QObject* parent);

    const QSet<QString>& tables() const { return tables_; }
    // A run has been asked of the worker and has not answered yet.
    bool running() const { return running_; }
    // Runs the query now (again), every row of its tables counting as changed; a run already
    // under way is followed by one more.
    void refresh();

signals:
    void updated();
    void failed(const QString& message);

protected:
    virtual void startRun() = 0;
    void runFinished();
    // A run failed: the next one counts every row as changed, as what this one was to read may be
    // half read.
    void runFailed();
    // The marks of its tables gathered since the last run started, for the run starting now; the
    // first run's mark every row of its tables.
    TableMarks takeMarks() { return std::exchange(marks_, {}); }

    QPointer<DatabaseWorker> worker_;
    // Where its results and its query are freed: the worker that made them, or the pool once the
    // worker is closed or gone.
    const MadeOn madeOn_;

private:
    void onTablesUpdated(const TableMarks& marks);
    void run();

    QSet<QString> tables_;
    TableMarks marks_;
    bool running_ = false;
    bool stale_ = false;
};

// A query that names its tables, runs on the database worker, and runs again after every write
// to one of them. Each fresh result is kept and announced with updated(). What the worker made
// goes back to it to be freed: a result replaced by a fresher one, and when the query goes, its
// result, its last run's future and the query (with what it keeps between runs).
//
// A query that reads again only what changed takes the marks of its tables written since its
// last run started (MarkedQuery): every row of them on the first run and after a failure, then
// the rows each write marked. It keeps what it needs between runs itself, on the worker. A query
// that needs something of the moment a run is asked for (the clock's time) is made for each run,
// here, by a QueryOfRun.
template <class T>
class LiveQuery : public LiveQueryBase {
public:
    using Query = std::function<T(Connection&)>;
    using MarkedQuery = std::function<T(Connection&, const TableMarks&)>;
    using QueryOfRun = std::function<MarkedQuery()>;

    LiveQuery(DatabaseWorker& worker, QSet<QString> tables, Query query, QObject* parent = nullptr)
        : LiveQuery(worker, std::move(tables),
                    MarkedQuery([query = std::move(query)](Connection& connection, const TableMarks&) {
                        return query(connection);
                    }),
                    parent)
    {
    }
    LiveQuery(DatabaseWorker& worker, QSet<QString> tables, MarkedQuery query, QObject* parent = nullptr)
        : LiveQuery(worker, std::move(tables), QueryOfRun([query = std::move(query)] { return query; }), parent)
    {
    }
    LiveQuery(DatabaseWorker& worker, QSet<QString> tables, QueryOfRun query, QObject* parent = nullptr)
        : LiveQueryBase(worker, std::move(tables), parent), query_(std::move(query))
    {
        connect(&watcher_, &QFutureWatcherBase::finished, this, [this] { deliver(); });
        refresh();
    }
    ~LiveQuery() override
    {
        QFuture<T> last = watcher_.future();
        watcher_.disconnect(this);
        watcher_.setFuture(QFuture<T>());
        freeWhereMade(std::tuple(std::move(value_), std::move(last), std::move(query_)), madeOn_, HeldSize::ordinary);
    }

    // The latest result; none until the first run has answered.
    const std::optional<T>& value() const { return value_; }

protected:
    void startRun() override
    {
        if (!worker_)
            return;
        watcher_.setFuture(worker_->run([query = query_(), marks = takeMarks()](Connection& connection) {
            return query(connection, marks);
        }));
    }

private:
    void deliver()
    {
        QFuture<T> future = watcher_.future();
        // The watcher may announce a future's end twice (when it was given the future already
        // ended): its result is taken once, and a future not yet ended is waited for here never.
        if (!future.isValid() || !future.isFinished())
            return;
        try {
            // Taken out of the future, not copied: the result may be a whole collection's rows.
            std::optional<T> replaced = std::exchange(value_, future.takeResult());
            freeWhereMade(std::move(replaced), madeOn_, HeldSize::ordinary);
            runFinished();
            emit updated();
        } catch (const std::exception& error) {
            runFailed();
            emit failed(QString::fromUtf8(error.what()));
        } catch (...) {
            runFailed();
            emit failed(QStringLiteral("The query failed."));
        }
    }

    QueryOfRun query_;
    QFutureWatcher<T> watcher_;
    std::optional<T> value_;
};

} // namespace data
