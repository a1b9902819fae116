#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QEventLoop>
#include <QFuture>

#include <exception>
#include <optional>

// Runs an event loop until the task is done; returns its result or rethrows its exception.
// (QCoro's own waitFor never returns when the task throws.) Call it unqualified: await(task).
template <class T>
T await(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result.emplace(true);
            } else {
                result.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template <class T>
T await(QFuture<T> future)
{
    return await([](QFuture<T> f) -> QCoro::Task<T> { co_return co_await f; }(std::move(future)));
}

// Runs an event loop until the awaitable (a signal through qCoro, say) completes.
template <class Awaitable>
void awaitSignal(Awaitable awaitable)
{
    await([](Awaitable signal) -> QCoro::Task<> { co_await signal; }(std::move(awaitable)));
}
