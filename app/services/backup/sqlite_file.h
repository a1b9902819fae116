#pragma once

#include "app/data/statement.h"
#include "app/util/cancel_token.h"

#include <QString>

#include <optional>

struct sqlite3;

namespace services {

// One connection of the backup engine to a backup file, through SQLite's own interface and owned
// by one worker thread. Failures throw data::DatabaseError with SQLite's extended code; its
// messages never carry statement text, so no password reaches them.
class SqliteFile {
public:
    enum class Mode { readWriteCreate, readOnly };

    SqliteFile(const QString& path, Mode mode);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const QString& sql);
    // Throws the connection's last failure.
    [[noreturn]] void throwLastError() const;
    data::Statement prepare(const QString& sql);
    void close();
    // From now on a statement running when the token is requested stops within a few thousand of
    // SQLite's steps and fails with SQLITE_INTERRUPT, however many rows it has left.
    void interruptWhenCancelled(CancelToken cancel);

private:
    sqlite3* db_ = nullptr;
    std::optional<CancelToken> cancel_; // read by SQLite's progress handler while a statement runs
};

// The largest piece of a stored file read or written at a time: large enough that the per-call
// cost of the blob interface stays small beside the encryption.
constexpr int storedFileChunkBytes = 4 * 1024 * 1024;

// The primary result code (low eight bits) of an extended SQLite code.
int primaryCode(int extendedCode);

} // namespace services
