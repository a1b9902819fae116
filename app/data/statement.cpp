/*
 * Wraps one SQLite prepared statement: bind values, step through the rows, read columns of the
 * current row, then reset to use it again. SQLite failures in preparing, binding and stepping
 * become DatabaseError. A statement either owns its handle and finalizes it, or has a home
 * connection and hands the handle back there at the end.
 */
#include "app/data/statement.h"

#include "app/data/connection.h"

#include "app/data/database_error.h"

#include <sqlite3.h>

namespace data {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // With no tail pointer asked for, only the first statement in the text is compiled.
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        // The text is copied first, because SQLite may overwrite it on a later call. The handle is
        // cleaned up here since a constructor that throws gets no destructor call.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DatabaseError(rc, message);
    }
}

Statement::Statement(Connection& home, sqlite3_stmt* stmt, sqlite3* db, QString sql)
    : db_(db), stmt_(stmt), home_(&home), sql_(std::move(sql))
{
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), done_(other.done_), home_(other.home_), sql_(std::move(other.sql_)),
      columnIndexes_(std::move(other.columnIndexes_))
{
    // Leaves the source with nothing to give back; finalizing a null handle does nothing.
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    // home_ is a plain pointer, so the connection must outlive the statements taken from it.
    if (home_ && stmt_)
        home_->giveBack(sql_, stmt_);
    else
        sqlite3_finalize(stmt_);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DatabaseError(rc, sqlite3_errmsg(db_));
}

Statement& Statement::bindNull(int index)
{
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // The length counts bytes, not characters: "é" is 2. SQLITE_TRANSIENT makes SQLite copy them,
    // which is needed because utf8 ends with this call.
    check(sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value)
{
    check(sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bind(int index, const std::optional<qint64>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

bool Statement::step()
{
    // Stepping a finished SQLite statement again would restart it, so a second call could repeat
    // an insert. done_ holds it at the end until reset().
    if (done_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        done_ = true;
        return false;
    }
    // Code and message are read before the reset, which is itself a call on the statement. The
    // extended code is the finer one: a broken UNIQUE constraint gives 2067, not the general 19.
    const int code = sqlite3_extended_errcode(db_);
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw DatabaseError(code, message);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    // The result is ignored because sqlite3_reset only repeats the error of the last step, which
    // step() has already thrown. It keeps the bound values, so they are cleared separately; a
    // parameter not bound again is then NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    done_ = false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

int Statement::columnIndex(const QString& name) const
{
    // Built on the first lookup and kept across reset(). For columns a, b, a the loop stores a at
    // 2, b at 1, then overwrites a with 0.
    if (!columnIndexes_) {
        columnIndexes_.emplace();
        // From the last column down, so that a name the result repeats maps to its first column.
        for (int i = columnCount() - 1; i >= 0; --i)
            columnIndexes_->insert(columnName(i), i);
    }
    return columnIndexes_->value(name, -1);
}

bool Statement::isNull(int column) const
{
    // Ask this before reading the value: SQLite leaves the type undefined once a read has
    // converted it, such as text() on an integer.
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Statement::StoredType Statement::storedType(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return StoredType::Integer;
    case SQLITE_FLOAT: return StoredType::Real;
    case SQLITE_TEXT: return StoredType::Text;
    case SQLITE_BLOB: return StoredType::Blob;
    default: return StoredType::Null;
    }
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const
{
    // The order matters: sqlite3_column_text may convert the value to UTF-8, and the byte count
    // must be of that form. NULL gives a null pointer with length 0, hence an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(bytes, sqlite3_column_bytes(stmt_, column));
}

std::optional<QString> Statement::optionalText(int column) const
{
    // Tells NULL from stored empty text, which text() alone returns alike.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<qint64> Statement::optionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

} // namespace data
