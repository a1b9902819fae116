/*
 * Checks that a party's details survive the trip into a string map and back, and that a map with
 * entries missing still gives a usable value.
 */
#include "app/models/party_info.h"

#include <gtest/gtest.h>

namespace {

TEST(PartyInfoTest, map_hasTheSevenKeys_andMissingEntriesReadAsEmpty)
{
    // The values are given by position, so reordering the struct's fields would put them under
    // other keys.
    const models::PartyInfo info{QStringLiteral("Ann"), QStringLiteral("1 Main St"), QStringLiteral("1970-01-01"),
                                  QStringLiteral("Passport"), QStringLiteral("P1"), QStringLiteral("TX"),
                                  QStringLiteral("555")};
    const QMap<QString, QString> map = info.toMap();
    // QMap gives its keys sorted, so the expected list is alphabetical and not in field order.
    EXPECT_EQ(map.keys(), (QStringList{QStringLiteral("address"), QStringLiteral("dateOfBirth"), QStringLiteral("idNumber"),
                                       QStringLiteral("idState"), QStringLiteral("idType"), QStringLiteral("name"),
                                       QStringLiteral("phone")}));
    EXPECT_EQ(map.value(QStringLiteral("idType")), QStringLiteral("Passport"));
    EXPECT_EQ(models::PartyInfo::fromMap(map), info);
    // Entries that are absent read as empty strings and raise no error.
    const models::PartyInfo partial = models::PartyInfo::fromMap({{QStringLiteral("name"), QStringLiteral("Bo")}});
    EXPECT_EQ(partial.name, QStringLiteral("Bo"));
    EXPECT_TRUE(partial.phone.isEmpty());
    EXPECT_TRUE(partial.address.isEmpty());
}

} // namespace
