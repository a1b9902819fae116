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
        c.takeUpdatedTables();
        c.exec(QStringLiteral("DROP VIEW seen; DROP TABLE gone;"));
        QStringList result;
        Statement s = c.prepare(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name"));
        while (s.step())
            result.append(s.text(0));
        QStringList updated = c.takeUpdatedTables().values();
        updated.sort();
        result.append(QStringLiteral("updated:") + updated.join(u','));
        return result;
    });
    EXPECT_EQ(names.join(u' ').toStdString(), "kept updated:gone,seen");
}

TEST(Connection, deleteOfEveryRow_isStillAnnounced)
{
    TestAppDatabase file;
    const auto updated = file.raw([](Connection& c) {
        c.exec(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);"));
        c.takeUpdatedTables();
        c.exec(QStringLiteral("DELETE FROM t"));
        Statement s = c.prepare(QStringLiteral("SELECT COUNT(*) FROM t"));
        s.step();
        return std::make_pair(s.int64(0), c.takeUpdatedTables());
    });
    EXPECT_EQ(updated.first, 0);
    EXPECT_TRUE(updated.second.contains(QStringLiteral("t")));
}

} // namespace

namespace {

struct PlainFile {
    QTemporaryDir dir;
    Connection c;
    PlainFile()
    {
        c.open(dir.filePath(QStringLiteral("plain.db")));
        c.exec(QStringLiteral("CREATE TABLE t (a, b)"));
    }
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
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    file.c.prepare(insert).bind(1, QStringLiteral("x")).bind(2, QStringLiteral("y")).run();
    file.c.prepare(insert).bind(1, QStringLiteral("z")).run(); // b not bound this time
    EXPECT_EQ(file.rows(), (QStringList{"x/y", "z/null"}));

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
    file.c.exec(QStringLiteral("DROP TABLE t; CREATE TABLE t (a, b, c); INSERT INTO t VALUES (1, 2, 3)"));
    EXPECT_EQ(file.rows(), QStringList{"1/2"});
    file.c.close();
    EXPECT_FALSE(file.c.isOpen());
}
