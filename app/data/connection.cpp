#include "app/data/connection.h"

#include "app/data/database_error.h"

#include <sqlite3.h>

namespace data {

Connection::~Connection()
{
    close();
}

void Connection::open(const QString& path)
{
    close();
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (the database worker's lives on the worker's
    // thread, from open to close), so SQLite need not lock it around every call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw DatabaseError(rc, message);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_update_hook(db, &Connection::onUpdate, this);
    sqlite3_set_authorizer(db, &Connection::onAuthorize, this);
    db_ = db;
}

void Connection::close()
{
    if (!db_)
        return;
    finalizeIdle();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    transactionDepth_ = 0;
    rollbackOnly_ = false;
}

Statement Connection::prepare(const QString& sql)
{
    if (!db_)
        throw DatabaseError(SQLITE_MISUSE, "The database is not open.");
    const bool reusable = sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("INSERT"))
        || sql.startsWith(QLatin1String("SAVEPOINT")) || sql.startsWith(QLatin1String("RELEASE"));
    if (!reusable)
        return Statement(db_, sql);
    if (sqlite3_stmt* idle = idle_.take(sql))
        return Statement(*this, idle, db_, sql);
    Statement fresh(db_, sql);
    sqlite3_stmt* stmt = std::exchange(fresh.stmt_, nullptr);
    return Statement(*this, stmt, db_, sql);
}

void Connection::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!db_ || idle_.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    idle_.insert(sql, stmt);
}

void Connection::finalizeIdle()
{
    for (sqlite3_stmt* stmt : std::as_const(idle_))
        sqlite3_finalize(stmt);
    idle_.clear();
}

void Connection::exec(const QString& sql)
{
    if (!db_)
        throw DatabaseError(SQLITE_MISUSE, "The database is not open.");
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

bool Connection::returnsRow(const QString& sql)
{
    return prepare(sql).step();
}

bool Connection::inTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

qint64 Connection::lastInsertRowId() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Connection::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

void Connection::markUpdated(const QString& table)
{
    marks_.markTable(table);
}

TableMarks Connection::takeMarks()
{
    return std::exchange(marks_, {});
}

void Connection::onUpdate(void* self, int, const char*, const char* table, qint64 rowid)
{
    auto* connection = static_cast<Connection*>(self);
    for (const auto& [named, name] : connection->hookedNames_) {
        if (named == table) {
            connection->marks_.markRow(name, rowid);
            return;
        }
    }
    connection->marks_.markRow(connection->hookedNames_.emplace_back(table, QString::fromUtf8(table)).second, rowid);
}

int Connection::onAuthorize(void* self, int action, const char* table, const char*, const char*, const char*)
{
    auto* connection = static_cast<Connection*>(self);
    // A DROP asks for the drop and then for the delete of the same table; "ignore" there would
    // silently cancel the drop, so that delete is allowed.
    if (action == SQLITE_DROP_TABLE || action == SQLITE_DROP_VIEW || action == SQLITE_DROP_TEMP_TABLE
        || action == SQLITE_DROP_TEMP_VIEW) {
        connection->droppingTable_ = table;
        return SQLITE_OK;
    }
    // SQLite skips the update hook when it empties a table in one go; answering "ignore" to the
    // delete authorisation keeps the rows being deleted one by one, so every delete is seen.
    // The statement itself still runs.
    if (action == SQLITE_DELETE && table && qstrncmp(table, "sqlite_", 7) != 0) {
        // A dropped table's rows go without a word each.
        if (connection->droppingTable_ == table) {
            connection->marks_.markTable(QString::fromUtf8(table));
            connection->droppingTable_.clear();
            return SQLITE_OK;
        }
        connection->marks_.touch(QString::fromUtf8(table));
        return SQLITE_IGNORE;
    }
    return SQLITE_OK;
}

} // namespace data
