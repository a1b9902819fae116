#pragma once

#include "app/data/database_worker.h"
#include "app/util/errors.h"

#include <memory>

namespace data {

// The SQLite library in use has no cipher support.
class EncryptionUnavailableError : public StateError {
public:
    EncryptionUnavailableError()
        : StateError("Encrypted SQLite (SQLite3MultipleCiphers) is not available.") {}
};

// The database worker for an encrypted file. Nothing is opened here: the first job opens the
// file, keys it and proves the key before anything else runs. Throws ArgumentError for a key
// that is not exactly 64 hexadecimal digits.
std::unique_ptr<DatabaseWorker> openEncryptedExecutor(const QString& file, const QString& key);

// The set-up run on a freshly opened handle: cipher check, key, probe.
void applyKey(Connection& connection, const QString& key);

} // namespace data
