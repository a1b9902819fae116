/*
 * Checks how the estate details are written to JSON text, read back and tested for being blank.
 * Reading is lenient: missing, broken or unfitting input gives empty fields and no error, so the
 * tests compare whole EstateInfo values. Writing is strict about the order of the keys, because
 * the text itself is compared.
 */
#include "app/models/estate_info.h"

#include <gtest/gtest.h>

using models::EstateInfo;

TEST(EstateInfoTest, decode_tableOfCases)
{
    // One bad value does not spoil the rest: a number and a null leave their own fields empty
    // while "Safe" is still read. White space goes from both ends, the line break after "Desk"
    // included.
    struct Case {
        const char* name;
        std::optional<QString> text;
        EstateInfo expected;
    } cases[] = {
        {"nothing", std::nullopt, {}},
        {"empty", QStringLiteral(""), {}},
        {"not json", QStringLiteral("{oops"), {}},
        {"a list", QStringLiteral("[\"Ann\"]"), {}},
        {"trimmed texts", QStringLiteral("{\"executorName\":\"  Ann Lee \",\"keysLocation\":\"Desk\\n\"}"),
         {.executorName = "Ann Lee", .keysLocation = "Desk"}},
        {"a number and null", QStringLiteral("{\"executorName\":42,\"executorContact\":null,\"paperworkLocation\":\"Safe\"}"),
         {.paperworkLocation = "Safe"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstateInfo::decode(c.text), c.expected) << c.name;
}

TEST(EstateInfoTest, encode_writesTheFiveKeysInOrderAndReadsBack)
{
    const EstateInfo info{.executorName = "Ann", .executorContact = "555-0100", .keysLocation = "Desk",
                          .safeCodesLocation = "Lawyer", .paperworkLocation = "Safe"};
    EXPECT_EQ(info.encode(), QStringLiteral("{\"executorName\":\"Ann\",\"executorContact\":\"555-0100\","
                                            "\"keysLocation\":\"Desk\",\"safeCodesLocation\":\"Lawyer\","
                                            "\"paperworkLocation\":\"Safe\"}"));
    EXPECT_EQ(EstateInfo::decode(info.encode()), info);
    // Empty fields are written too, so the text always has all five keys.
    EXPECT_EQ(EstateInfo{}.encode(), QStringLiteral("{\"executorName\":\"\",\"executorContact\":\"\",\"keysLocation\":\"\","
                                                    "\"safeCodesLocation\":\"\",\"paperworkLocation\":\"\"}"));
}

TEST(EstateInfoTest, isEmpty_whenEveryTextIsBlank)
{
    EXPECT_TRUE(EstateInfo{}.isEmpty());
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_TRUE((EstateInfo{.executorName = "  ", .paperworkLocation = "\t"}.isEmpty()));
    EXPECT_FALSE((EstateInfo{.safeCodesLocation = "x"}.isEmpty()));
}
