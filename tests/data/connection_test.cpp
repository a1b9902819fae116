/*
 * Runs SQL through a Connection and checks what it reports: the tables and rows marked since the
 * last takeMarks, and how a statement behaves when its text is prepared again. takeMarks hands
 * over the marks and leaves none behind, so the mark tests call it between their setup and the
 * write they are about. The first two tests borrow a connection inside TestAppDatabase::raw; the
 * others own one through PlainFile and read its table t back with rows().
 */
#include "app/data/connection.h"
#include "support/test_app_database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace data;

namespace {

TEST(Connection, dropStatements_removeTablesAndViews)
{
    TestAppDatabase file;
    const auto names = file.raw([](Connection& c) {
        c.exec(QStringLiteral("CREATE TABLE kept (a); CREATE TABLE gone (a); INSERT INTO gone VALUES (1); "
                              "CREATE VIEW seen AS SELECT * FROM kept;"));
        // The INSERT above marks gone by itself, so without this the test could pass even if DROP
        // TABLE marked nothing.
        c.takeMarks().tables();
        c.exec(QStringLiteral("DROP VIEW seen; DROP TABLE gone;"));
        QStringList result;
        // sqlite_master lists tables and views alike, so kept being the one name left shows that
        // both drops took effect.
        Statement s = c.prepare(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name"));
        while (s.step())
            result.append(s.text(0));
        // A QSet has no fixed order; sorting makes the joined text comparable.
        QStringList updated = c.takeMarks().tables().values();
        updated.sort();
        result.append(QStringLiteral("updated:") + updated.join(u','));
        return result;
    });
    EXPECT_EQ(names.join(u' ').toStdString(), "kept updated:gone,seen");
}

// For a DELETE without WHERE, SQLite may clear the table without visiting its rows, and its update
// hook is then not called. The table has to be marked even so, or a live query would go on showing
// rows that are gone.
TEST(Connection, deleteOfEveryRow_isStillAnnounced)
{
    TestAppDatabase file;
    const auto updated = file.raw([](Connection& c) {
        c.exec(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);"));
        c.takeMarks().tables();
        c.exec(QStringLiteral("DELETE FROM t"));
        Statement s = c.prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
        s.step();
        return std::make_pair(s.int64(0), c.takeMarks().tables());
    });
    EXPECT_EQ(updated.first, 0);
    EXPECT_TRUE(updated.second.contains(QStringLiteral("t")));
}

} // namespace

namespace {

struct PlainFile {
    // Declared before c, so that c is destroyed first and the folder is removed after the
    // connection has let go of its file.
    QTemporaryDir dir;
    Connection c;
    PlainFile()
    {
        c.open(dir.filePath(QStringLiteral("plain.db")));
        c.exec(QStringLiteral("CREATE TABLE t (a, b)"));
    }
    // Gives each row as "a/b" in rowid order, with a null b spelled out so that it differs from
    // empty text. Each call prepares the same SQL text, which the tests of statement reuse rely
    // on.
    QStringList rows()
    {
        QStringList out;
        Statement s = c.prepare(QStringLiteral("SELECT a, b FROM t ORDER BY rowid"));
        while (s.step())
            out.append(s.text(0) + u'/' + (s.isNull(1) ? QStringLiteral("null") : s.text(1)));
        return out;
    }
};

} // namespace

TEST(Connection, aStatementUsedAgain_startsWithoutTheEarlierBindsOrPosition)
{
    PlainFile file;
    // SQLite keeps bound values through a reset, so a reused statement that was not cleared would
    // store "z/y" in the second row instead of "z/null".
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    file.c.prepare(insert).bind(1, QStringLiteral("x")).bind(2, QStringLiteral("y")).run();
    file.c.prepare(insert).bind(1, QStringLiteral("z")).run(); // b not bound this time
    EXPECT_EQ(file.rows(), (QStringList{"x/y", "z/null"}));

    // This is the text rows() prepares too. If both shared one statement, rows() would run it to
    // its end and first would lose its place at "x".
    Statement first = file.c.prepare(QStringLiteral("SELECT a, b FROM t ORDER BY rowid"));
    ASSERT_TRUE(first.step()); // left in the middle of its rows
    EXPECT_EQ(file.rows(), (QStringList{"x/y", "z/null"})); // the same text while the first is out
    EXPECT_EQ(first.text(0), QStringLiteral("x"));
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.text(0), QStringLiteral("z"));
}

TEST(Connection, keptStatements_doNotHoldBackSchemaChangesOrClosing)
{
    PlainFile file;
    EXPECT_TRUE(file.rows().isEmpty());
    // A kept SELECT still in the middle of its rows would make SQLite refuse the DROP as locked.
    // The next rows() must also read the new table t, not the one its text was first prepared for.
    file.c.exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (a, b, c); INSERT INTO t VALUES (1, 2, 3)"));
    EXPECT_EQ(file.rows(), QStringList{"1/2"});
    file.c.close();
    EXPECT_FALSE(file.c.isOpen());
}

// Each write marks the rows it touched by rowid, so that a live query reads only those again; what
// SQLite does not report row by row (a dropped table, a table marked by the code that wrote it) and
// more rows than are worth keeping mark the whole table.
TEST(Connection, writesMarkTheRowsTheyTouched_orTheWholeTable)
{
    // The last case inserts i from 10 up to 10 + maxRowsKept, both included: one row more than the
    // limit, enough to give up the single rows.
    const struct {
        const char* name;
        QString sql;
        bool markWhole;
        std::vector<qint64> rows; // when not whole
        bool whole;
    } cases[] = {
        {"an insert", QStringLiteral("INSERT INTO t VALUES (4, 'd')"), false, {4}, false},
        {"an update of two rows", QStringLiteral("UPDATE t SET b = 'x' WHERE a >= 2"), false, {2, 3}, false},
        {"a delete", QStringLiteral("DELETE FROM t WHERE a = 1"), false, {1}, false},
        {"a delete of every row", QStringLiteral("DELETE FROM t"), false, {1, 2, 3}, false},
        {"an update that matches nothing", QStringLiteral("UPDATE t SET b = 'x' WHERE a = 9"), false, {}, false},
        {"an upsert that updates", QStringLiteral("INSERT INTO t VALUES (2, 'y') ON CONFLICT(a) DO UPDATE SET b = 'y'"),
         false, {2}, false},
        {"a table marked by the writer", QStringLiteral("UPDATE t SET b = 'x' WHERE a = 1"), true, {}, true},
        {"a dropped table", QStringLiteral("DROP TABLE t"), false, {}, true},
        {"more rows than are kept",
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO t SELECT i, 'many' FROM n")
             .arg(10 + TableMarks::maxRowsKept),
         false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlainFile file;
        // Rowids are set equal to a, so the expected rows can be read off the SQL. UNIQUE is there
        // for the upsert, whose ON CONFLICT(a) needs such a constraint.
        file.c.exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (a INTEGER UNIQUE, b); "
                                   "INSERT INTO t(rowid, a, b) VALUES (1, 1, 'a'), (2, 2, 'b'), (3, 3, 'c')"));
        file.c.takeMarks();
        file.c.exec(c.sql);
        // Called after the write, so the whole-table mark has to replace the mark of row 1 that
        // the UPDATE left.
        if (c.markWhole)
            file.c.markUpdated(QStringLiteral("t"));
        const TableMarks marks = file.c.takeMarks();
        // A write that changed nothing is no news.
        EXPECT_EQ(marks.tables(), c.rows.empty() && !c.whole ? QSet<QString>() : QSet<QString>{QStringLiteral("t")});
        EXPECT_EQ(marks.isWhole(QStringLiteral("t")), c.whole);
        EXPECT_EQ(marks.rows(QStringLiteral("t")), c.rows);
        EXPECT_TRUE(file.c.takeMarks().isEmpty());
    }
}
