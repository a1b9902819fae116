#include "app/data/database_worker.h"

#include "app/data/database_error.h"

#include <sqlite3.h>

namespace data {

DatabaseWorker::DatabaseWorker(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), thread_([this] { loop(); })
{
}

DatabaseWorker::~DatabaseWorker()
{
    close();
}

void DatabaseWorker::addOpenStep(OpenStep step)
{
    std::lock_guard lock(mutex_);
    openSteps_.push_back(std::move(step));
}

void DatabaseWorker::post(std::function<void(Connection&)> body,
                          std::function<void(std::exception_ptr)> fail)
{
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.push_back({std::move(body), std::move(fail)});
            wake_.notify_one();
            return;
        }
    }
    fail(std::make_exception_ptr(DatabaseError(SQLITE_MISUSE, "The database is closed.")));
}

void DatabaseWorker::close()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable())
        thread_.join();
}

void DatabaseWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                connection_.close();
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            ensureOpen();
        } catch (...) {
            job.fail(std::current_exception());
            continue;
        }
        job.body(connection_);
    }
}

void DatabaseWorker::ensureOpen()
{
    if (connection_.isOpen())
        return;
    std::vector<OpenStep> steps;
    {
        std::lock_guard lock(mutex_);
        steps = openSteps_;
    }
    connection_.open(path_);
    try {
        for (const auto& step : steps)
            step(connection_);
    } catch (...) {
        connection_.close();
        throw;
    }
    // What the set-up wrote (a new schema) is not news to anyone.
    connection_.takeUpdatedTables();
}

void DatabaseWorker::announceWrites(Connection& connection)
{
    if (connection.inTransaction())
        return;
    const QSet<QString> tables = connection.takeUpdatedTables();
    if (!tables.isEmpty())
        emit tablesUpdated(tables);
}

void DatabaseWorker::markTablesUpdated(const QSet<QString>& tables)
{
    if (!tables.isEmpty())
        emit tablesUpdated(tables);
}

} // namespace data

#include "moc_database_worker.cpp"
