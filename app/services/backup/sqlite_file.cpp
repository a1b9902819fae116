/*
 * Wraps one SQLite connection from open to close and turns failed calls into DatabaseError.
 */
#include "app/services/backup/sqlite_file.h"

#include "app/data/database_error.h"

#include <sqlite3.h>

namespace services {

SqliteFile::SqliteFile(const QString& path, Mode mode)
{
    const int flags = (mode == Mode::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                      | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which holds the message and code, so both
        // are read before close(). The destructor does not run when a constructor throws, so the
        // handle must be released here.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
        close();
        throw data::DatabaseError(code, message);
    }
    sqlite3_extended_result_codes(db_, 1);
}

SqliteFile::~SqliteFile()
{
    close();
}

void SqliteFile::close()
{
    // Clearing the pointer afterwards lets the destructor run safely after an explicit close().
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteFile::exec(const QString& sql)
{
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwLastError();
}

void SqliteFile::throwLastError() const
{
    throw data::DatabaseError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

void SqliteFile::interruptWhenCancelled(CancelToken cancel)
{
    // SQLite keeps only a pointer to the token, so it must live in the member, not in the
    // parameter.
    cancel_ = std::move(cancel);
    // Called every thousand virtual machine steps, which a table scan takes in well under a
    // millisecond.
    sqlite3_progress_handler(
        db_, 1000, [](void* token) { return static_cast<const CancelToken*>(token)->isRequested() ? 1 : 0; },
        &*cancel_);
}

data::Statement SqliteFile::prepare(const QString& sql)
{
    return data::Statement(db_, sql);
}

int primaryCode(int extendedCode)
{
    // For example, 517 (SQLITE_BUSY_SNAPSHOT) gives 5 (SQLITE_BUSY).
    return extendedCode & 0xff;
}

} // namespace services
