#include "app/data/active_row_count.h"

#include "app/data/patched_reader.h"
#include "app/models/item_kind.h"
#include "support/collection_fixture.h"
#include "support/many_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A count kept between writes looks again only at the rows the writes marked: what was written
// without a mark shows only once the table is read whole.
TEST(ActiveRowCountTest, looksAgainOnlyAtTheRowsMarkedUntilTheTableIsReadWhole)
{
    CollectionFixture fixture;
    const models::TableItemKind& kind = models::accessoryKind();
    const QString table = kind.table(fixture.db).sqlName();
    saveMany(fixture.db, kind, 40, [](int i) { return data::Record{{"name", QStringLiteral("Sling %1").arg(i)}}; });
    auto counted = std::make_shared<data::ActiveRowCount>(table, QStringLiteral("\"deleted\" = 0"));
    // Runs sql on the worker, then counts with the marks given instead of those the write made.
    const auto countAfter = [&](const QString& sql, const std::function<data::TableMarks()>& marks) {
        return runOn(fixture.db, [counted, sql, marks](data::Connection& connection) {
            if (!sql.isEmpty())
                connection.exec(sql);
            (void)connection.takeMarks();
            return counted->count(connection, marks());
        });
    };
    const auto rows = [table](std::initializer_list<qint64> rowids) {
        return [table, rowids] {
            data::TableMarks marks;
            for (const qint64 rowid : rowids)
                marks.markRow(table, rowid);
            return marks;
        };
    };
    const QString deleteRows = QStringLiteral("UPDATE %1 SET \"deleted\" = 1 WHERE rowid IN (%2)").arg(table);

    EXPECT_EQ(countAfter({}, rows({})), 40); // the first count reads every row
    EXPECT_EQ(countAfter(deleteRows.arg("1, 2"), rows({1})), 39);
    EXPECT_EQ(countAfter({}, rows({2, 1})), 38);
    // Marked rows that are not counted, before or after: one deleted, one there never was.
    EXPECT_EQ(countAfter({}, rows({1, 999})), 38);
    EXPECT_EQ(countAfter(QStringLiteral("UPDATE %1 SET \"deleted\" = 0 WHERE rowid = 1").arg(table), rows({1})), 39);

    // More rows marked than a patch takes: every row is read.
    ASSERT_EQ(data::patchLimit(39), 20u);
    EXPECT_EQ(countAfter(deleteRows.arg("3"), rows({})), 39);
    EXPECT_EQ(countAfter({}, rows({10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})),
              38);
    // A table marked whole is read whole.
    EXPECT_EQ(countAfter(deleteRows.arg("4"), rows({})), 38);
    EXPECT_EQ(countAfter({}, [table] { return data::TableMarks::whole({table}); }), 37);
    // Marks of another table change nothing.
    EXPECT_EQ(countAfter(deleteRows.arg("5"), [] { return data::TableMarks::whole({QStringLiteral("firearms")}); }), 37);
}
