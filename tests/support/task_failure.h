#pragma once

#include "support/wait_for.h"

#include <QCoroTask>

#include <exception>

// Runs the task to its end and hands back the error it ended in (none when it succeeded).
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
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
