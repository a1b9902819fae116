/*
 * Nests transactions through a depth counter kept on the connection: depth 0 uses BEGIN and
 * COMMIT, deeper ones use savepoints. They must end in reverse order of opening, as scoped locals
 * do. The connection's rollbackOnly_ flag carries an inner failure out to the outermost commit.
 */
#include "app/data/transaction.h"

#include "app/data/database_error.h"

#include <sqlite3.h>

namespace data {

namespace {
QString savepointName(int depth)
{
    return QStringLiteral("sp_%1").arg(depth);
}
} // namespace

Transaction::Transaction(Connection& connection, Failure failure)
    : connection_(connection), depth_(connection.transactionDepth_), isolated_(failure == Failure::staysInside),
      doomedBefore_(connection.rollbackOnly_)
{
    if (depth_ == 0) {
        connection_.exec(QStringLiteral("BEGIN"));
        connection_.rollbackOnly_ = false;
    } else {
        connection_.prepare(QStringLiteral("SAVEPOINT ") + savepointName(depth_)).run();
    }
    // Counted only after the statement succeeded: if it throws, no destructor runs to take the
    // count back.
    ++connection_.transactionDepth_;
}

Transaction::~Transaction()
{
    if (!finished_) {
        rollback();
        // If the flag was false at opening and a step inside set it to true, an isolated savepoint
        // puts it back to false.
        if (depth_ > 0)
            connection_.rollbackOnly_ = isolated_ ? doomedBefore_ : true;
    }
}

void Transaction::commit()
{
    if (finished_)
        return;
    if (depth_ > 0) {
        connection_.prepare(QStringLiteral("RELEASE ") + savepointName(depth_)).run();
        finished_ = true;
        --connection_.transactionDepth_;
        return;
    }
    if (connection_.rollbackOnly_) {
        rollback();
        throw DatabaseError(SQLITE_ABORT,
                            "The transaction was rolled back because one of its steps failed.");
    }
    try {
        connection_.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
    finished_ = true;
    --connection_.transactionDepth_;
}

void Transaction::rollback() noexcept
{
    if (finished_)
        return;
    // Set before any SQL, so a rollback that throws is not tried again by the destructor.
    finished_ = true;
    --connection_.transactionDepth_;
    if (!connection_.isOpen())
        return;
    try {
        if (depth_ == 0) {
            if (connection_.inTransaction())
                connection_.exec(QStringLiteral("ROLLBACK"));
            connection_.rollbackOnly_ = false;
        } else {
            const QString name = savepointName(depth_);
            // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it.
            connection_.exec(QStringLiteral("ROLLBACK TO ") + name + QStringLiteral("; RELEASE ") + name);
        }
    } catch (...) {
        // SQLite may already have rolled back on its own (for example after a full disk).
    }
}

} // namespace data
