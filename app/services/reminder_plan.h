#pragma once

#include "app/services/cleaning_status.h"

#include <QDateTime>

#include <vector>

namespace services {

// One planned cleaning reminder: 09:00 local on the reminder day, and how many items are due on
// or before that day.
struct ReminderPlan {
    QDateTime time;
    int dueCount = 0;

    bool operator==(const ReminderPlan&) const = default;
};

// The cleaning reminders for the entries: each item with a due date is reminded on its due day
// (or the first reminder day when that is earlier: today while it is not yet 09:00, else
// tomorrow) and every 7 days after, up to 60 days from today; the distinct days, earliest first,
// at most 40.
std::vector<ReminderPlan> planReminders(const CleaningEntryList& entries, const QDateTime& now);

} // namespace services
