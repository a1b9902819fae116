#include "app/data/connection.h"
#include "support/test_app_database.h"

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
