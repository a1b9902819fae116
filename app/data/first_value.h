/*
 * Turns a live query into one awaited answer: a value already there is returned at once, otherwise
 * the first updated or failed signal settles a promise the coroutine waits on. The coroutine owns
 * the query, so it lives until the answer is in.
 */
#pragma once

#include "app/data/live_query.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>

#include <memory>
#include <stdexcept>

namespace data {

template <class T>
bool answerPending(const QPromise<T>& promise)
{
    return !promise.future().isFinished();
}

// The first result of a live query; its failure as std::runtime_error with the query's message.
template <class T>
QCoro::Task<T> firstValue(std::unique_ptr<LiveQuery<T>> query)
{
    if (query->value())
        co_return *query->value();
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> answer = promise->future();
    LiveQuery<T>* live = query.get();
    QObject::connect(live, &LiveQueryBase::updated, live, [promise, live] {
        // The query may run again before the coroutine resumes; a later signal must not settle the
        // promise twice.
        if (answerPending(*promise)) {
            promise->addResult(*live->value());
            promise->finish();
        }
    });
    QObject::connect(live, &LiveQueryBase::failed, live, [promise](const QString& message) {
        if (answerPending(*promise)) {
            promise->setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
            promise->finish();
        }
    });
    co_return co_await answer;
}

} // namespace data
