#pragma once

#include "app/data/statement.h"

#include <QString>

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

private:
    sqlite3* db_ = nullptr;
};

// The largest piece of a stored file read or written at a time: large enough that the per-call
// cost of the blob interface stays small beside the encryption.
constexpr int storedFileChunkBytes = 4 * 1024 * 1024;

// The primary result code (low eight bits) of an extended SQLite code.
int primaryCode(int extendedCode);

} // namespace services
