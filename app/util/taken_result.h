#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

// Waits for the future and gives its result moved out of it. Awaiting a QFuture<T> itself gives
// a copy of the result (QCoro reads it with result()): for a read of every row of a table that is
// a second copy of the whole collection, made and later freed on the awaiting thread, the UI
// thread, while the screen waits. A failure of the job is thrown here as the future holds it.
template <class T>
QCoro::Task<T> takenResult(QFuture<T> future)
{
    QFuture<void> finished(future);
    co_await finished;
    co_return future.takeResult();
}
