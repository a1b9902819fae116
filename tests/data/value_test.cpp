#include "app/data/record.h"

#include <gtest/gtest.h>

using data::Value;

namespace {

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
