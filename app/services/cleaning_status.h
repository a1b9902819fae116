#pragma once

#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/util/chunked_list.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The cleaning state of an item at one moment, and the calendar-day rules it is computed by:
// days are local calendar dates, counted on the dates themselves, so a daylight-saving change
// never makes a day longer or shorter.
namespace services {

enum class CleaningStatus { due, dueSoon, ok, neverCleaned, disabled };

// The cleaning state of one item that tracks cleaning, at one moment.
struct CleaningEntry {
    const models::TableItemKind* kind = nullptr;
    data::Record row{};
    // The interval in force: the item's own, else the default; 0 or less switches tracking off.
    qint64 intervalDays = 0;
    // The stored last-cleaned date as a local date-time.
    std::optional<QDateTime> lastCleaned{};
    // Calendar days from the last cleaning to the evaluation day.
    std::optional<qint64> daysSince{};
    // Local midnight of the due day.
    std::optional<QDateTime> dueDate{};
    CleaningStatus status = CleaningStatus::disabled;
    // Where the item's row stands among its kind's as the cleaning watch reads them: its update
    // time as a Julian day (none when it is not a time) and its rowid, by which a write's marks
    // find it.
    std::optional<double> updatedDay{};
    qint64 rowid = 0;

    QString id() const;
    QString title() const;
    // Calendar days from the due date to the day: positive after it, 0 on it, negative before;
    // none without a due date.
    std::optional<qint64> daysOverdue(const QDateTime& day) const;
};

// Cleaning entries in their order, in chunks shared by the lists patched from one another.
using CleaningEntryList = ChunkedList<CleaningEntry>;

// The value in local time at midnight of its calendar date.
QDateTime dateOnly(const QDateTime& dateTime);
// Calendar days from the local date of from to the local date of to.
qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to);
// A stored date value as a local date-time: a whole number is milliseconds since the epoch, a
// date-time is taken as it is; anything else, empty included, gives none.
std::optional<QDateTime> storedDate(const data::Value& value);

// The item's cleaning state on the day of now, with the default interval for an item without
// its own: due on or after the due day, due soon within 3 days, ok after that.
CleaningEntry evaluateCleaning(const models::TableItemKind& kind, const data::Record& row, int defaultIntervalDays,
                               const QDateTime& now);
// The item carries the dirty badge: it is due, or it is a firearm used on a later day than it
// was last cleaned (or used and never cleaned).
bool showsDirtyBadge(const CleaningEntry& entry);

} // namespace services
