#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// Runs f on a thread of the pool (the global one when none is given). The future carries f's
// result, or the exception it threw unchanged (QtConcurrent::run would wrap anything but a
// QException in QUnhandledException).
template <class F>
auto runOnWorker(QThreadPool* pool, F f) -> QFuture<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool->start([promise, f = std::move(f)]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                f();
            else
                promise->addResult(f());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

template <class F>
auto runOnWorker(F f) -> QFuture<std::invoke_result_t<F&>>
{
    return runOnWorker(QThreadPool::globalInstance(), std::move(f));
}

// Lets go of what is held on a thread of the global pool: for large structures (thousands of rows,
// each its own allocations) made on the pool, whose freeing would otherwise hold up the thread that
// drops them. What the database worker made goes back to it instead (DatabaseWorker::release):
// freed on the pool while the worker makes the next rows, both wait on the allocator's lock.
template <class T>
void releaseOnWorker(T held)
{
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { T released = std::move(held); });
}
