#include "app/services/serial_repeats.h"

#include <gtest/gtest.h>

using services::SerialRow;

TEST(SerialRepeatsTest, serialAlreadyListed_tableOfCases)
{
    const std::vector<SerialRow> rows{
        {false, QStringLiteral("a"), QStringLiteral("AB 123")},
        {true, QStringLiteral("b"), QStringLiteral("ZZ9")},
        {false, QStringLiteral("c"), QStringLiteral("  x\t 7  ")},
        {false, QStringLiteral("d"), std::nullopt},
    };
    struct Case {
        const char* name;
        std::optional<QString> serial;
        std::optional<QString> own;
        bool expected;
    } cases[] = {
        {"other case", QStringLiteral("ab 123"), std::nullopt, true},
        {"spaces around and inside", QStringLiteral("  AB    123 "), std::nullopt, true},
        {"tab and runs", QStringLiteral("X 7"), std::nullopt, true},
        {"on a deleted record only", QStringLiteral("zz9"), std::nullopt, false},
        {"on the record being edited only", QStringLiteral("AB 123"), QStringLiteral("a"), false},
        {"blank", QStringLiteral("   "), std::nullopt, false},
        {"none", std::nullopt, std::nullopt, false},
        {"different", QStringLiteral("AB1234"), std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(services::serialAlreadyListed(c.serial, rows, c.own), c.expected) << c.name;
}

TEST(SerialRepeatsTest, serialRowsAndKinds)
{
    const data::RecordList records{
        {{"id", "a"}, {"deleted", true}, {"serialNumber", "S1"}},
        {{"id", "b"}, {"deleted", false}, {"serialNumber", data::Value()}},
        {{"id", "c"}, {"caliber", "9mm"}},
    };
    const std::vector<SerialRow> rows = services::serialRows(records);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].deleted);
    EXPECT_EQ(rows[0].serial, QStringLiteral("S1"));
    EXPECT_EQ(rows[1].id, QStringLiteral("b"));
    EXPECT_EQ(rows[1].serial, std::nullopt);

    QStringList kinds;
    for (const models::TableItemKind* kind : services::serialKinds())
        kinds.append(kind->id());
    EXPECT_EQ(kinds, (QStringList{"firearm", "suppressor", "bow", "accessory"}));
    EXPECT_EQ(services::serialMatchKey(QStringLiteral(" A \n B ")), QStringLiteral("a b"));
}
