#pragma once

#include "app/data/statement.h"
#include "app/data/table_marks.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

struct sqlite3;

namespace data {

// One SQLite connection. It remembers which rows of which tables the statements run on it have
// written, so the database worker can tell live queries what to read again. Only one thread at a time may use it:
// SQLite does not lock it around each call.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file, creating it when absent.
    void open(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // A prepared statement. Queries, inserts and savepoints are kept, reset, once they end and
    // handed out again for the same text, so a statement run for every row is compiled once.
    Statement prepare(const QString& sql);
    // Runs SQL without parameters (one or several statements), discarding any rows.
    void exec(const QString& sql);
    // True when a statement of the form "PRAGMA …;" or a query returns at least one row.
    bool returnsRow(const QString& sql);

    bool inTransaction() const;
    qint64 lastInsertRowId() const;
    int changes() const;

    // Marks every row of the table as written, in addition to what SQLite reports row by row:
    // for a write whose rows SQLite does not report (a file put in place) or are too many to
    // read one by one.
    void markUpdated(const QString& table);
    // What was written since the last call.
    TableMarks takeMarks();

    sqlite3* handle() const { return db_; }

private:
    friend class Transaction;
    friend class Statement;
    // Takes back an idle statement: reset and kept for its text, or finalized when one is kept.
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    void finalizeIdle();
    static void onUpdate(void* self, int op, const char* database, const char* table, qint64 rowid);
    static int onAuthorize(void* self, int action, const char* a, const char* b, const char* c, const char* d);

    sqlite3* db_ = nullptr;
    TableMarks marks_;
    // The names the update hook has met, as SQLite gives them, with their text: a row written to
    // a table already met costs a compare, not a new text.
    std::vector<std::pair<QByteArray, QString>> hookedNames_;
    QHash<QString, sqlite3_stmt*> idle_;
    QByteArray droppingTable_; // the table a DROP statement being prepared removes
    int transactionDepth_ = 0;
    bool rollbackOnly_ = false;
};

} // namespace data
