/*
 * Works out where an item stands between its last cleaning and the next, from its stored row, a
 * default interval and a given moment. evaluateCleaning fills an entry, which daysOverdue and
 * showsDirtyBadge then read without needing the database. Moments are reduced to local calendar
 * days before they are compared, so the hour plays no part.
 */
#include "app/services/cleaning_status.h"

namespace services {

namespace {

// Within this many days of the due day an item is due soon.
constexpr qint64 kDueSoonDays = 3;

QDateTime localMidnight(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

QString CleaningEntry::id() const
{
    return row.value(QStringLiteral("id")).toString();
}

QString CleaningEntry::title() const
{
    return kind ? kind->titleOf(row) : QString();
}

std::optional<qint64> CleaningEntry::daysOverdue(const QDateTime& day) const
{
    if (!dueDate)
        return std::nullopt;
    return calendarDaysBetween(*dueDate, day);
}

QDateTime dateOnly(const QDateTime& dateTime)
{
    return localMidnight(dateTime.toLocalTime().date());
}

qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

std::optional<QDateTime> storedDate(const data::Value& value)
{
    if (const std::optional<qint64> milliseconds = value.integer())
        return QDateTime::fromMSecsSinceEpoch(*milliseconds);
    if (const std::optional<data::DateTimeValue> dateTime = value.dateTime())
        return dateTime->toQDateTime();
    return std::nullopt;
}

CleaningEntry evaluateCleaning(const models::TableItemKind& kind, const data::Record& row, int defaultIntervalDays,
                               const QDateTime& now)
{
    CleaningEntry entry{.kind = &kind, .row = row};
    const std::optional<qint64> ownInterval = row.value(QStringLiteral("cleaningIntervalDays")).integer();
    // An interval of 0 stored on the item is kept and not replaced by the default, so a single
    // item can be switched off.
    entry.intervalDays = ownInterval.value_or(defaultIntervalDays);
    entry.lastCleaned = storedDate(row.value(QStringLiteral("lastCleanedDate")));
    if (entry.lastCleaned)
        entry.daysSince = calendarDaysBetween(*entry.lastCleaned, now);

    // Tested first, so that a switched-off item is disabled even if it was never cleaned. Neither
    // of the first two branches sets a due date.
    if (entry.intervalDays <= 0) {
        entry.status = CleaningStatus::disabled;
    } else if (!entry.lastCleaned) {
        entry.status = CleaningStatus::neverCleaned;
    } else {
        entry.dueDate = localMidnight(entry.lastCleaned->toLocalTime().date().addDays(entry.intervalDays));
        // Cleaned on day 100 with an interval of 30, an item is due on day 130: day 126 leaves 4
        // days and is ok, day 127 leaves 3 and is dueSoon, day 130 leaves 0 and is due.
        const qint64 daysLeft = calendarDaysBetween(now, *entry.dueDate);
        entry.status = daysLeft <= 0                ? CleaningStatus::due
                       : daysLeft <= kDueSoonDays ? CleaningStatus::dueSoon
                                                  : CleaningStatus::ok;
    }
    return entry;
}

bool showsDirtyBadge(const CleaningEntry& entry)
{
    if (entry.status == CleaningStatus::due)
        return true;
    // A firearm whose interval is switched off still passes here, so its last use can give it the
    // badge.
    if (!entry.kind || entry.kind->id() != models::firearmKind().id())
        return false;
    const std::optional<QDateTime> lastUsed = storedDate(entry.row.value(QStringLiteral("lastUsedDate")));
    if (!lastUsed)
        return false;
    if (!entry.lastCleaned)
        return true;
    // Use and cleaning on the same day reduce to the same midnight and give no badge.
    return dateOnly(*entry.lastCleaned) < dateOnly(*lastUsed);
}

} // namespace services
