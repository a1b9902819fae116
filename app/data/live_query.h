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

// The part of a live query that needs no template: it listens for table marks and says when a
// fresh result (or a failure) has arrived. Lives on the UI thread.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    LiveQueryBase(DatabaseWorker& worker, QSet<QString> tables, QObject* parent);

    const QSet<QString>& tables() const { return tables_; }
    // Runs the query now (again); a run already under way is followed by one more.
    void refresh();

signals:
    void updated();
    void failed(const QString& message);

protected:
    virtual void startRun() = 0;
    void runFinished();

    QPointer<DatabaseWorker> worker_;

private:
    void onTablesUpdated(const QSet<QString>& tables);

    QSet<QString> tables_;
    bool running_ = false;
    bool stale_ = false;
};

// A query that names its tables, runs on the database worker, and runs again after every write
// to one of them. Each fresh result is kept and announced with updated(). What the worker made
// goes back to it to be freed: a result replaced by a fresher one, and when the query goes, its
// result, its last run's future and the query (with what it keeps between runs).
template <class T>
class LiveQuery : public LiveQueryBase {
public:
    using Query = std::function<T(Connection&)>;

    LiveQuery(DatabaseWorker& worker, QSet<QString> tables, Query query, QObject* parent = nullptr)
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
        release(std::tuple(std::move(value_), std::move(last), std::move(query_)));
    }

    // The latest result; none until the first run has answered.
    const std::optional<T>& value() const { return value_; }

protected:
    void startRun() override
    {
        if (!worker_)
            return;
        watcher_.setFuture(worker_->run(query_));
    }

private:
    void deliver()
    {
        QFuture<T> future = watcher_.future();
        try {
            std::optional<T> replaced = std::exchange(value_, future.result());
            release(std::move(replaced));
            runFinished();
            emit updated();
        } catch (const std::exception& error) {
            runFinished();
            emit failed(QString::fromUtf8(error.what()));
        } catch (...) {
            runFinished();
            emit failed(QStringLiteral("The query failed."));
        }
    }

    // Frees what is held on the worker, or here once the worker is gone.
    template <class Held>
    void release(Held held)
    {
        if (worker_)
            worker_->release(std::move(held));
    }

    Query query_;
    QFutureWatcher<T> watcher_;
    std::optional<T> value_;
};

} // namespace data
