#pragma once

#include <QCoroTask>

#include <exception>

// Runs the task to its end and hands back the error it ended in (none when it succeeded).
// QCoro::waitFor itself never returns from a task that throws.
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    std::exception_ptr error;
    QCoro::waitFor([](QCoro::Task<T> inner, std::exception_ptr& caught) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            caught = std::current_exception();
        }
    }(std::move(task), error));
    return error;
}

// EXPECT_THROW over a task: the task must end in an error of the given type.
#define EXPECT_TASK_THROW(task, type)                                                              \
    EXPECT_THROW(                                                                                  \
        {                                                                                          \
            std::exception_ptr error_ = failureOf(task);                                           \
            if (error_)                                                                            \
                std::rethrow_exception(error_);                                                    \
        },                                                                                         \
        type)
