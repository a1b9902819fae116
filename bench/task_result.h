#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <optional>
#include <utility>

namespace bench {

// Runs the event loop until the task is done and gives its result.
template <class T>
T finished(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> {
        result.emplace(co_await task);
        loop.quit();
    };
    auto running = runner();
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace bench
