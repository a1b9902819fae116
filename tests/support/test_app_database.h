#pragma once

#include "app/data/app_database.h"
#include "app/data/db_open.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// Runs an event loop until the future is done; gives its result or rethrows its failure. The
// failure is caught inside the awaiting coroutine: one that escaped it would leave
// QCoro::waitFor's event loop running for ever.
template <class T>
T runAndWait(QFuture<T> future)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QFuture<T> f, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                co_await f;
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(future), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QFuture<T> f, std::optional<T>& r, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                r.emplace(co_await f);
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(future), result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// A random database key of 64 hexadecimal digits.
inline QString randomDatabaseKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return QString::fromLatin1(bytes.toHex());
}

// A collection file in a private temporary folder with its own key. open() makes an AppDatabase
// over a fresh encrypted worker; rawWorker() a worker that only keys the file (to build or inspect
// a file without the schema set-up).
struct TestAppDatabase {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("collection.db"));
    QString key = randomDatabaseKey();

    std::unique_ptr<data::AppDatabase> open() const
    {
        return std::make_unique<data::AppDatabase>(data::openEncryptedExecutor(file, key));
    }
    std::unique_ptr<data::DatabaseWorker> rawWorker() const { return data::openEncryptedExecutor(file, key); }

    // Runs f(Connection&) on a raw worker (no schema set-up) and closes it again.
    template <class F>
    auto raw(F f) const
    {
        auto worker = rawWorker();
        return runAndWait(worker->run(std::move(f)));
    }
};
