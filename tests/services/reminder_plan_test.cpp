/*
 * Checks how cleaning entries with due dates become a list of reminder times with counts. An entry
 * is reminded at 09:00 on its due day, or on the first such time still ahead when overdue, and
 * then weekly up to a limit of sixty days. The helpers turn due dates and plans into day offsets
 * from a fixed day, so expected schedules read as plain numbers.
 */
#include "app/services/reminder_plan.h"

#include <gtest/gtest.h>

using services::CleaningEntry;
using services::ReminderPlan;
using services::planReminders;

namespace {

const QDate kPlanDay(2024, 5, 15);

// An entry due on the day that far from today (none: no due date).
CleaningEntry dueIn(std::optional<int> days)
{
    CleaningEntry entry;
    entry.kind = &models::firearmKind();
    if (days)
        entry.dueDate = QDateTime(kPlanDay.addDays(*days), QTime(0, 0));
    return entry;
}

std::vector<int> daysOf(const std::vector<ReminderPlan>& plans)
{
    std::vector<int> days;
    for (const ReminderPlan& plan : plans) {
        // Checks the hour of every plan passed through here, as the returned offsets hold only the
        // day.
        EXPECT_EQ(plan.time.time(), QTime(9, 0));
        days.push_back(int(kPlanDay.daysTo(plan.time.date())));
    }
    return days;
}

std::vector<int> countsOf(const std::vector<ReminderPlan>& plans)
{
    std::vector<int> counts;
    for (const ReminderPlan& plan : plans)
        counts.push_back(plan.dueCount);
    return counts;
}

std::vector<int> weekly(int from, int to)
{
    std::vector<int> days;
    // The end day is included: weekly(0, 56) gives nine days.
    for (int day = from; day <= to; day += 7)
        days.push_back(day);
    return days;
}

} // namespace

TEST(ReminderPlan, overdueItem_isRemindedWeeklyFromTheFirstReminderDay)
{
    // Today counts only while 09:00 is still ahead; at 09:00 exactly the series starts tomorrow.
    // From day 0 it ends at 56 and from day 1 at 57, as another week would pass day 60.
    const struct {
        QTime now;
        std::vector<int> days;
    } cases[] = {
        {QTime(8, 30), weekly(0, 56)},
        {QTime(8, 59, 59), weekly(0, 56)},
        {QTime(9, 0), weekly(1, 57)},
        {QTime(21, 0), weekly(1, 57)},
    };
    for (const auto& c : cases) {
        const std::vector<ReminderPlan> plans = planReminders({dueIn(-5)}, QDateTime(kPlanDay, c.now));
        EXPECT_EQ(plans.size(), 9u) << c.now.toString().toStdString();
        EXPECT_EQ(daysOf(plans), c.days) << c.now.toString().toStdString();
        EXPECT_EQ(countsOf(plans), std::vector<int>(plans.size(), 1));
    }
}

TEST(ReminderPlan, itemsDueTheSameDay_shareOnePlan)
{
    const std::vector<ReminderPlan> plans = planReminders({dueIn(10), dueIn(10)}, QDateTime(kPlanDay, QTime(8, 0)));
    EXPECT_EQ(daysOf(plans), (std::vector<int>{10, 17, 24, 31, 38, 45, 52, 59}));
    EXPECT_EQ(countsOf(plans), std::vector<int>(8, 2));
}

TEST(ReminderPlan, countsItemsDueOnOrBeforeEachDay)
{
    const std::vector<ReminderPlan> plans =
        planReminders({dueIn(5), dueIn(std::nullopt), dueIn(3)}, QDateTime(kPlanDay, QTime(8, 0)));
    // The item due on day 3 gives nine days up to 59 and the one due on day 5 gives eight up to
    // 54, 17 in all. The undated entry adds nothing.
    EXPECT_EQ(daysOf(plans), (std::vector<int>{3, 5, 10, 12, 17, 19, 24, 26, 31, 33, 38, 40, 45, 47, 52, 54, 59}));
    std::vector<int> expected(17, 2);
    // On day 3 only one item is due; from day 5 on, both count on each reminder day, whichever of
    // them caused it.
    expected.front() = 1;
    EXPECT_EQ(countsOf(plans), expected);
}

TEST(ReminderPlan, horizonIsSixtyDays)
{
    const QDateTime now(kPlanDay, QTime(10, 0));
    EXPECT_TRUE(planReminders({dueIn(61)}, now).empty());
    // Day 60 itself is still inside the limit.
    EXPECT_EQ(daysOf(planReminders({dueIn(60)}, now)), std::vector<int>{60});
    EXPECT_TRUE(planReminders({dueIn(std::nullopt)}, now).empty());
    EXPECT_TRUE(planReminders({}, now).empty());
}

TEST(ReminderPlan, manyDays_keepsTheFortyEarliest)
{
    std::vector<CleaningEntry> entries;
    // Added latest first, so the plans come out in order only if they are sorted.
    for (int day = 59; day >= 0; --day)
        entries.push_back(dueIn(day));
    const std::vector<ReminderPlan> plans =
        planReminders(services::CleaningEntryList(std::move(entries)), QDateTime(kPlanDay, QTime(8, 0)));
    std::vector<int> expected;
    for (int day = 0; day < 40; ++day)
        expected.push_back(day);
    EXPECT_EQ(daysOf(plans), expected);
    // The last plan kept is for day 39, when the items due on days 0 to 39 are counted.
    EXPECT_EQ(plans.back().dueCount, 40);
}
