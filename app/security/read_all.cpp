/*
 * Gathers a batch of stored texts into one hash, holding the started reads in a vector that
 * matches the keys index for index.
 */
#include "app/security/read_all.h"

#include <exception>
#include <vector>

namespace security {

QCoro::Task<QHash<QString, std::optional<QString>>> readAll(std::shared_ptr<KeyValueStore> store, QStringList keys)
{
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    reads.reserve(size_t(keys.size()));
    for (const QString& key : keys)
        reads.push_back(store->read(key));
    QHash<QString, std::optional<QString>> values;
    std::exception_ptr failure;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        try {
            std::optional<QString> value = co_await std::move(reads[size_t(i)]);
            values.insert(keys[i], std::move(value));
        } catch (...) {
            // Kept rather than raised here, so that the loop goes on to await the remaining reads;
            // later failures are dropped.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return values;
}

} // namespace security
