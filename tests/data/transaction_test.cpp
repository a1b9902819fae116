/*
 * Tries transactions on a plain connection with one table, to see which rows stay when bodies
 * succeed, throw or nest. By default a failure in a nested transaction dooms the outermost one,
 * even if the exception is caught on the way. A Transaction made with staysInside differs: its
 * failure undoes its own rows and leaves the outer transaction able to commit. Row counts show the
 * outcome, and the connection is asked whether a transaction was left open.
 */
#include "app/data/database_error.h"
#include "app/data/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace data;

namespace {

struct PlainDatabase {
    // Declared before the connection, so the directory is removed only after the connection is
    // destroyed.
    QTemporaryDir dir;
    Connection connection;
    PlainDatabase()
    {
        connection.open(dir.filePath(QStringLiteral("t.db")));
        connection.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    }
    void insert(int x) { connection.prepare(QStringLiteral("INSERT INTO t VALUES (?)")).bind(1, x).run(); }
    qint64 count()
    {
        auto s = connection.prepare(QStringLiteral("SELECT count(*) FROM t"));
        s.step();
        return s.int64(0);
    }
};

} // namespace

TEST(Transaction, commit_keepsEveryRow)
{
    PlainDatabase db;
    inTransaction(db.connection, [&] {
        db.insert(1);
        // A call on a connection that is already in a transaction nests in it, and the outer
        // commit then keeps both rows.
        inTransaction(db.connection, [&] { db.insert(2); });
    });
    EXPECT_EQ(db.count(), 2);
    EXPECT_FALSE(db.connection.inTransaction());
}

TEST(Transaction, failureInside_rollsBackEverything)
{
    PlainDatabase db;
    EXPECT_THROW(inTransaction(db.connection, [&] {
        db.insert(1);
        throw std::runtime_error("boom");
    }), std::runtime_error);
    EXPECT_EQ(db.count(), 0);
    EXPECT_FALSE(db.connection.inTransaction());
}

TEST(Transaction, nestedFailurePropagating_rollsBackTheWhole)
{
    PlainDatabase db;
    EXPECT_THROW(inTransaction(db.connection, [&] {
        db.insert(1);
        inTransaction(db.connection, [&] {
            db.insert(2);
            throw std::runtime_error("inner");
        });
    }), std::runtime_error);
    EXPECT_EQ(db.count(), 0);
}

TEST(Transaction, nestedFailureCaughtByOuter_stillRollsBackTheWholeAndSaysSo)
{
    PlainDatabase db;
    EXPECT_THROW(inTransaction(db.connection, [&] {
        db.insert(1);
        try {
            inTransaction(db.connection, [&] {
                db.insert(2);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        // This insert works although the transaction is already doomed, but it is undone with the
        // rest. The body ends normally, and a DatabaseError then tells the caller that nothing was
        // kept, which the swallowed exception no longer could.
        db.insert(3);
    }), DatabaseError);
    EXPECT_EQ(db.count(), 0);
    EXPECT_FALSE(db.connection.inTransaction());

    // The connection is usable afterwards and a new transaction starts clean.
    inTransaction(db.connection, [&] { db.insert(4); });
    EXPECT_EQ(db.count(), 1);
}

TEST(Transaction, sqlErrorInside_rollsBack)
{
    PlainDatabase db;
    EXPECT_THROW(inTransaction(db.connection, [&] {
        db.insert(1);
        // The failing statement changes nothing by itself; the exception leaving the body is what
        // takes row 1 back.
        db.connection.exec(QStringLiteral("INSERT INTO missing VALUES (1)"));
    }), DatabaseError);
    EXPECT_EQ(db.count(), 0);
}

TEST(Transaction, returnsTheValueOfItsBody)
{
    PlainDatabase db;
    const int answer = inTransaction(db.connection, [&] {
        db.insert(7);
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(db.count(), 1);
}

TEST(Transaction, isolatedSavepointFailure_rollsBackOnlyItself)
{
    PlainDatabase db;
    inTransaction(db.connection, [&] {
        db.insert(1);
        try {
            // Leaving this scope without a commit goes back to where it began, so rows 2 and 3 go
            // and row 1 stays.
            Transaction row(db.connection, Transaction::Failure::staysInside);
            db.insert(2);
            inTransaction(db.connection, [&] { // a failing step inside dooms only the row
                db.insert(3);
                throw std::runtime_error("inner");
            });
            row.commit();
        } catch (const std::runtime_error&) {
        }
        // Still counts, because the failure was held inside row and the outer transaction can
        // commit.
        db.insert(4);
    });
    EXPECT_EQ(db.count(), 2); // 1 and 4
    EXPECT_FALSE(db.connection.inTransaction());
}

TEST(Transaction, isolatedSavepoint_keepsADoomThatCameBeforeIt)
{
    PlainDatabase db;
    EXPECT_THROW(inTransaction(db.connection, [&] {
        db.insert(1);
        try {
            // Dooms the outer transaction before the savepoint below begins.
            inTransaction(db.connection, [&] { throw std::runtime_error("earlier"); });
        } catch (const std::runtime_error&) {
        }
        {
            // Rolling this one back may clear only a doom that arose within it. The earlier one
            // has to remain, so the outer transaction still fails and row 1 is lost too.
            Transaction row(db.connection, Transaction::Failure::staysInside);
            db.insert(2);
        } // left without commit
    }), DatabaseError);
    EXPECT_EQ(db.count(), 0);
}

TEST(Transaction, isolatedSavepointCommitted_keepsItsRows)
{
    PlainDatabase db;
    inTransaction(db.connection, [&] {
        Transaction row(db.connection, Transaction::Failure::staysInside);
        db.insert(1);
        // Without this call the row would be undone at the end of the scope; with it, the row
        // stays once the outer transaction commits.
        row.commit();
    });
    EXPECT_EQ(db.count(), 1);
}
