#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// Keeps every thread of a pool (by default the global one, where runOnWorker runs its jobs) busy
// until release() or the end of the object, so that a job handed to a worker waits: a test can
// look at a screen while its job is surely still running, however fast the machine runs it. Made
// before the job is handed over; the threads' waits do not block the test's event loop. (Holding
// the global pool holds the painting of large areas too, which it shares: a test that lets the
// window paint holds a pool of the code's own.)
class HeldWorkerPool {
public:
    explicit HeldWorkerPool(QThreadPool* pool = QThreadPool::globalInstance()) : threads_(pool->maxThreadCount())
    {
        for (int i = 0; i < threads_; ++i) {
            pool->start([started = started_, released = released_] {
                started->release();
                released->acquire();
            });
        }
        // Work of an earlier test still on a thread delays a holder; it ends in time.
        EXPECT_TRUE(started_->tryAcquire(threads_, 60000)) << "the pool's threads stayed busy";
    }
    ~HeldWorkerPool() { release(); }
    HeldWorkerPool(const HeldWorkerPool&) = delete;
    HeldWorkerPool& operator=(const HeldWorkerPool&) = delete;

    // Lets the threads go back to the pool's work; once only.
    void release() { released_->release(std::exchange(threads_, 0)); }

private:
    int threads_;
    std::shared_ptr<QSemaphore> started_ = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> released_ = std::make_shared<QSemaphore>();
};
