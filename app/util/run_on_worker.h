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
