#include "app/data/database_worker.h"

#include "app/data/database_error.h"
#include "app/data/kept_on_worker.h"
#include "app/util/freed_memory.h"

#include <QThreadPool>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace data {

class DatabaseWorker::Queue {
public:
    explicit Queue(QString path) : path_(std::move(path)), thread_([this] { loop(); }) {}
    ~Queue() { stop(); }

    void addOpenStep(OpenStep step)
    {
        std::lock_guard lock(mutex_);
        openSteps_.push_back(std::move(step));
    }

    // False once stopping: the job was not taken. A job given first goes behind the other jobs
    // given first, ahead of the rest.
    bool push(bool first, std::function<void(Connection&)>& body, std::function<void(std::exception_ptr)>& fail)
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        if (first)
            jobs_.insert(jobs_.begin() + std::ptrdiff_t(firstJobs_++), Job{std::move(body), std::move(fail)});
        else
            jobs_.push_back({std::move(body), std::move(fail)});
        wake_.notify_one();
        return true;
    }

    // False once stopping: the caller keeps what it holds.
    bool pushRelease(std::shared_ptr<void>& held, HeldSize size)
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        releases_.push_back({std::move(held), size, jobsTaken_});
        wake_.notify_one();
        return true;
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Job {
        std::function<void(Connection&)> body;
        std::function<void(std::exception_ptr)> fail;
    };
    struct Release {
        std::shared_ptr<void> held;
        HeldSize size;
        quint64 jobsTakenBefore; // jobsTaken_ when it came
    };

    // Jobs first: what was given to be freed goes, one thing at a time, when no job waits or once
    // a job taken after it came has run, so that it waits behind no more than one job however
    // many come. The memory a large thing leaves is given back on the pool, not in the way of the
    // next job.
    void loop()
    {
        for (;;) {
            Job job;
            std::shared_ptr<void> released;
            HeldSize releasedSize = HeldSize::ordinary;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty() || !releases_.empty(); });
                const bool releaseNow =
                    !releases_.empty() && (jobs_.empty() || releases_.front().jobsTakenBefore < jobsTaken_);
                if (releaseNow) {
                    released = std::move(releases_.front().held);
                    releasedSize = releases_.front().size;
                    releases_.pop_front();
                } else if (!jobs_.empty()) {
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                    if (firstJobs_ > 0)
                        --firstJobs_;
                    ++jobsTaken_;
                } else {
                    connection_.close();
                    return;
                }
            }
            if (released) {
                released.reset();
                if (releasedSize == HeldSize::large)
                    QThreadPool::globalInstance()->start(&returnFreedMemory);
                continue;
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

    void ensureOpen()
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
        connection_.takeMarks();
    }

    const QString path_;
    std::vector<OpenStep> openSteps_;
    Connection connection_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    // How many of jobs_, at its front, were given first.
    std::size_t firstJobs_ = 0;
    std::deque<Release> releases_;
    quint64 jobsTaken_ = 0;
    bool stopping_ = false;
    // Last, so that the thread starts once everything it uses is made.
    std::thread thread_;
};

DatabaseWorker::DatabaseWorker(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), kept_(std::make_unique<KeptOnWorker>()),
      queue_(std::make_unique<Queue>(path_)), freeing_(std::make_shared<DatabaseWorkerFreeing>(*this))
{
}

DatabaseWorker::~DatabaseWorker()
{
    // Stopped first: what the thread frees as it stops may give more, which goes to the pool.
    close();
    freeing_->shut();
}

void DatabaseWorker::addOpenStep(OpenStep step)
{
    queue_->addOpenStep(std::move(step));
}

void DatabaseWorker::post(Place place, std::function<void(Connection&)> body,
                          std::function<void(std::exception_ptr)> fail)
{
    if (!queue_->push(place == Place::first, body, fail))
        fail(std::make_exception_ptr(DatabaseError(SQLITE_MISUSE, "The database is closed.")));
}

bool DatabaseWorkerFreeing::give(std::shared_ptr<void>& held, HeldSize size)
{
    std::lock_guard lock(mutex_);
    return worker_ && worker_->queue_->pushRelease(held, size);
}

void DatabaseWorkerFreeing::shut()
{
    std::lock_guard lock(mutex_);
    worker_ = nullptr;
}

void DatabaseWorker::close()
{
    queue_->stop();
}

void DatabaseWorker::announceWrites(Connection& connection)
{
    if (connection.inTransaction())
        return;
    const TableMarks marks = connection.takeMarks();
    if (!marks.isEmpty())
        emit tablesUpdated(marks);
}

void DatabaseWorker::markTablesUpdated(const QSet<QString>& tables)
{
    if (!tables.isEmpty())
        emit tablesUpdated(TableMarks::whole(tables));
}

} // namespace data

#include "moc_database_worker.cpp"
