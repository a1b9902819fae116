/*
 * Checks that random draws have the length asked for, zero included, and do not repeat.
 */
#include "app/security/random_bytes.h"

#include <gtest/gtest.h>

using security::randomBytes;

TEST(RandomBytes, givesExactlyTheCountAsked)
{
    for (int count : {0, 1, 3, 4, 5, 16, 32})
        EXPECT_EQ(randomBytes(count).size(), count) << count;
}

TEST(RandomBytes, twoDrawsDiffer)
{
    EXPECT_NE(randomBytes(32), randomBytes(32));
}
