/*
 * Looks up columns of a prepared statement by name before any row is read, then uses such an index
 * to read a value.
 */
#include "app/data/statement.h"

#include "app/data/connection.h"

#include <gtest/gtest.h>

TEST(StatementTest, columnIndex_findsTheFirstColumnOfANameAndMinusOneForNone)
{
    data::Connection connection;
    connection.open(QStringLiteral(":memory:"));
    data::Statement select = connection.prepare(QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS a"));
    // The name a stands at 0 and 2, and the first wins; an empty name matches no column.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"a", 0}, {"b", 1}, {"c", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(select.columnIndex(QString::fromLatin1(c.name)), c.index) << c.name;
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.int64(select.columnIndex(QStringLiteral("b"))), 2);
}
