#include "app/data/kept_on_worker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One thing of each type is kept under each key, made the first time it is asked for.
TEST(KeptOnWorker, keepsOneThingOfEachTypeUnderEachKeyMadeWhenFirstAskedFor)
{
    data::KeptOnWorker kept;
    int made = 0;
    const auto count = [&made] { return std::make_shared<int>(++made); };
    const std::shared_ptr<int> first = kept.find<int>(1, count);
    EXPECT_EQ(kept.find<int>(1, count), first);
    const std::shared_ptr<int> second = kept.find<int>(2, count);
    EXPECT_NE(second, first);
    EXPECT_EQ(made, 2);

    const auto text = [] { return std::make_shared<std::string>("text"); };
    const std::shared_ptr<std::string> atOne = kept.find<std::string>(1, text);
    EXPECT_EQ(kept.find<std::string>(1, text), atOne);
    // A key of another type is a key of its own.
    EXPECT_NE(kept.find<std::string>(std::string("1"), text), atOne);
    EXPECT_EQ(*kept.find<int>(1, count), 1);
    EXPECT_EQ(made, 2);
}

} // namespace
