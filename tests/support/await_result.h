#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Waits for a task in a nested event loop and returns its result, or rethrows the exception it
// ended with. (QCoro 0.8's waitFor never returns when the task throws: its loop is never quit.)
template <class T>
T awaitResult(QCoro::Task<T> task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result = QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e) -> QCoro::Task<std::optional<T>> {
            try {
                co_return co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
                co_return std::nullopt;
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
