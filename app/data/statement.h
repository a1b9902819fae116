#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace data {

// One prepared statement. Binds are 1-based; reading columns is 0-based. Not copyable.
class Connection;

class Statement {
public:
    // The storage class of a column value in the current row.
    enum class StoredType { Null, Integer, Real, Text, Blob };

    Statement(sqlite3* db, const QString& sql);
    // A statement taken from the connection's store of idle ones (or newly prepared for it); it goes
    // back there, reset, when it ends.
    Statement(Connection& home, sqlite3_stmt* stmt, sqlite3* db, QString sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    Statement& bindNull(int index);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64(value)); }
    Statement& bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bindBlob(int index, const QByteArray& value);
    Statement& bind(int index, const std::optional<QString>& value);
    Statement& bind(int index, const std::optional<qint64>& value);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs the statement to completion, discarding rows.
    void run();
    // Clears the position so the statement can run again with new binds.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The first column of the result with that name, or -1. The names are read once per statement.
    int columnIndex(const QString& name) const;
    bool isNull(int column) const;
    StoredType storedType(int column) const;
    double real(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<qint64> optionalInt64(int column) const;

    // The SQLite statement, for calls this class does not wrap (zero-filled blobs).
    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Connection;
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
    Connection* home_ = nullptr;
    QString sql_;
    mutable std::optional<QHash<QString, int>> columnIndexes_;
};

} // namespace data
