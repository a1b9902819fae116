/*
 * Checks how a Value reads as a whole number and how a Record keeps its keys in order while they
 * are set, replaced and removed. The number cases run through one table. The Record tests go
 * through similar steps twice, once with pairs alone and once with a shared map from key to place
 * as well, because a removal moves the later places and lookups have to follow.
 */
#include "app/data/record.h"

#include <gtest/gtest.h>

using data::Value;

namespace {

// Blanks around the digits are accepted, so " 124\t" gives 124, but one letter or a decimal point
// makes the whole text no number. A boolean or a date-time gives none as well.
TEST(Value, wholeNumber_readsNumbersAndNumericTextOnly)
{
    const struct {
        Value value;
        std::optional<qint64> expected;
    } cases[] = {
        {Value(qint64(147)), 147},
        {Value(" 124\t"), 124},
        {Value("-3"), -3},
        {Value("115gr"), std::nullopt},
        {Value("12.5"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(true), std::nullopt},
        {Value(), std::nullopt},
        {Value(data::DateTimeValue::utc(0)), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.wholeNumber(), c.expected) << qPrintable(c.value.toString());
}

} // namespace

TEST(Record, keysKeepTheirFirstPlaceAndEveryLookupFollowsARemoval)
{
    data::Record record{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    record.remove(QStringLiteral("b"));
    record.remove(QStringLiteral("absent"));
    EXPECT_EQ(record.keys(), (QStringList{"a", "c", "d"}));
    EXPECT_FALSE(record.contains(QStringLiteral("b")));
    EXPECT_EQ(record.value(QStringLiteral("c")), data::Value(3));
    EXPECT_EQ(record.value(QStringLiteral("d")), data::Value(4));

    record.set(QStringLiteral("c"), 30);
    record.set(QStringLiteral("b"), 20);
    EXPECT_EQ(record.keys(), (QStringList{"a", "c", "d", "b"}));
    EXPECT_EQ(record.value(QStringLiteral("c")), data::Value(30));
    EXPECT_EQ(record.value(QStringLiteral("b")), data::Value(20));
    // Equality takes no account of key order: the record holds a, c, d, b here and still equals
    // one listing b, a, d, c.
    EXPECT_EQ(record, (data::Record{{"b", 20}, {"a", 1}, {"d", 4}, {"c", 30}}));
    EXPECT_NE(record, (data::Record{{"b", 20}, {"a", 1}, {"d", 4}, {"e", 30}}));
}

TEST(Record, aRecordWithATablesIndex_findsIndexedKeysLaterKeysAndKeysAfterARemoval)
{
    const auto positions = std::make_shared<const QHash<QString, int>>(QHash<QString, int>{{"a", 0}, {"b", 1}, {"c", 2}});
    data::Record record({{"a", 1}, {"b", 2}, {"c", 3}}, positions);
    record.set(QStringLiteral("b"), 20);
    record.set(QStringLiteral("d"), 4);
    EXPECT_EQ(record.keys(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(record.value(QStringLiteral("b")), data::Value(20));
    EXPECT_EQ(record.value(QStringLiteral("d")), data::Value(4));
    EXPECT_FALSE(record.contains(QStringLiteral("e")));

    // Moves b, c and d from places 1, 2, 3 to 0, 1, 2, while the shared map still puts c at 2.
    record.remove(QStringLiteral("a"));
    EXPECT_EQ(record.keys(), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(record.value(QStringLiteral("c")), data::Value(3)) << "places moved after the removal";
    EXPECT_EQ(record.value(QStringLiteral("d")), data::Value(4));
    EXPECT_FALSE(record.contains(QStringLiteral("a")));
}
