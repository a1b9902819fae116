#pragma once

#include "app/security/key_value_store.h"

#include <stdexcept>

namespace security {

// The database file exists but its key is gone from the secure key store.
class MissingDatabaseKeyError : public std::runtime_error {
public:
    MissingDatabaseKeyError()
        : std::runtime_error("The encryption key for the existing database is missing.") {}
};

// Obtains the database key from the secure key store; makes one on the very first run only.
class DatabaseKeyManager {
public:
    static constexpr auto keyName = "db_key_v1";

    explicit DatabaseKeyManager(KeyValueStore& store) : store_(store) {}

    QCoro::Task<QString> obtainKey(bool databaseFileExists);
    QCoro::Task<> forgetKey();
    // 32 bytes from the secure random source as 64 lower-case hexadecimal digits.
    static QString generateHexKey();

private:
    KeyValueStore& store_;
};

} // namespace security
