#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace security {

// Texts by key in a store private to the operating-system user.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    // The text stored under key, or none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Stores value under key, replacing an earlier value.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removes key; removing an absent key is no error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// A failure of the secure key store, with a sentence that names no key value.
class KeyStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace security
