/*
 * Turns due dates into a short list of daily reminders: the days are gathered in a sorted set, so
 * items sharing a day give one plan, and each plan then counts what is due by its day.
 */
#include "app/services/reminder_plan.h"

#include <QTime>

#include <algorithm>
#include <set>

namespace services {

namespace {

constexpr int kHorizonDays = 60;
constexpr int kRepeatDays = 7;
constexpr std::size_t kMostPlans = 40;
const QTime kCleaningReminderTime(9, 0);

} // namespace

std::vector<ReminderPlan> planReminders(const CleaningEntryList& entries, const QDateTime& now)
{
    const QDateTime localNow = now.toLocalTime();
    const QDate today = localNow.date();
    const QDateTime firstToday(today, kCleaningReminderTime);
    // At exactly 09:00 today's reminder no longer counts as ahead, and planning starts tomorrow.
    const QDate startDay = firstToday > localNow ? today : today.addDays(1);
    const QDate horizon = today.addDays(kHorizonDays);

    std::vector<QDate> dueDays;
    std::set<QDate> reminderDays;
    for (const CleaningEntry& entry : entries) {
        if (!entry.dueDate)
            continue;
        const QDate due = entry.dueDate->toLocalTime().date();
        dueDays.push_back(due);
        // Due 1 May, planned on 10 May at 08:00: 10, 17, 24 May and so on up to 9 July.
        for (QDate day = std::max(due, startDay); day <= horizon; day = day.addDays(kRepeatDays))
            reminderDays.insert(day);
    }

    std::vector<ReminderPlan> plans;
    for (const QDate& day : reminderDays) {
        // The set runs in ascending order, so the cap drops the latest days.
        if (plans.size() == kMostPlans)
            break;
        const auto dueCount = std::count_if(dueDays.begin(), dueDays.end(), [&](const QDate& due) { return due <= day; });
        plans.push_back(ReminderPlan{QDateTime(day, kCleaningReminderTime), int(dueCount)});
    }
    return plans;
}

} // namespace services
