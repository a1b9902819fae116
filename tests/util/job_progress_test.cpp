/*
 * Checks JobProgress::fraction against a table: {1, 4, 30, 40} gives 30/40 and not 1/4, 5 of 4 is
 * held to 1.0, and zero totals give no fraction.
 */
#include "app/util/job_progress.h"

#include <gtest/gtest.h>

TEST(JobProgressTest, fractionPrefersBytesThenPiecesAndStaysBetweenZeroAndOne)
{
    struct Case {
        JobProgress progress;
        std::optional<double> fraction;
    } cases[] = {
        {{0, 0, 0, 0}, std::nullopt},
        {{1, 4, 0, 0}, 0.25},
        {{1, 4, 30, 40}, 0.75},
        {{5, 4, 0, 0}, 1.0},
        {{3, 4, 50, 40}, 1.0},
        {{-1, 4, 0, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.progress.fraction(), c.fraction) << c.progress.done << '/' << c.progress.total;
}
