#pragma once

#include "app/data/record.h"
#include "app/services/cleaning_status.h"

#include <QString>

#include <vector>

namespace ui {

// The cleaning entries of the Notifications tab in their three groups, pointing into the list
// they were formed from. A firearm used but never cleaned is both due and never cleaned, and
// listed in both.
struct AttentionGroups {
    std::vector<const services::CleaningEntry*> due;   // carry the dirty badge, by due date
    std::vector<const services::CleaningEntry*> soon;  // due soon without the badge, by due date
    std::vector<const services::CleaningEntry*> never; // no cleaning date, by title
};

// Each entry's title is made once: thousands of entries are grouped on a worker.
AttentionGroups groupAttention(const services::CleaningEntryList& entries);

// "today" below 1, "yesterday" at 1, else the number in plain digits and " days ago".
QString daysAgo(qint64 days);
// The kind, the last cleaning, how far the due date is from today and the interval, joined by " • ".
QString cleaningSubtitle(const services::CleaningEntry& entry, const QDateTime& today);
// The lot's title, or "Untitled " and the kind's singular name.
QString lowLotTitle(const data::Record& lot);
// The count left with its unit and the alert value.
QString lowLotSubtitle(const data::Record& lot);

} // namespace ui
