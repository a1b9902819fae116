#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QEventLoop>
#include <QFuture>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace bench {

namespace detail {

// Awaits the task into result, or its error into failure, then stops the loop. (A coroutine's
// parameters live in its frame; a lambda's captures would die with the lambda.)
// Outlives the task: the pointers are to finished's locals, and finished returns only once the
// task has ended.
template <class T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* failure, bool* done,
                     QEventLoop* loop)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}

// Outlives the task: as settle's.
inline QCoro::Task<> settleVoid(QCoro::Task<> task, std::exception_ptr* failure, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    *done = true;
    loop->quit();
}

template <class T>
QCoro::Task<T> awaitFuture(QFuture<T> future)
{
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

} // namespace detail

// Runs the event loop until the task is done and gives its result; when the task fails, its
// error is thrown here, so a measurement says why it stopped instead of waiting for good or
// reading a result that never came.
template <class T>
T finished(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::Task<> waiting = detail::settleVoid(std::move(task), &failure, &done, &loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::Task<> waiting = detail::settle(std::move(task), &result, &failure, &done, &loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

// The same for a future (a job on the database worker or a pool thread).
template <class T>
T finished(QFuture<T> future)
{
    return finished(detail::awaitFuture(std::move(future)));
}

} // namespace bench
