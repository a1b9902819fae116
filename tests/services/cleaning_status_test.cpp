/*
 * Tests how a stored item row becomes a cleaning entry and what that entry answers afterwards.
 * item() builds a row with dates in stored milliseconds, evaluateCleaning() turns it into an entry
 * as of a given time, and the tests compare the entry's status, due day and day counts or pass it
 * on to showsDirtyBadge(). Days are counted as local calendar days, so two tests set a time zone
 * before they make any date. The others run in the zone of the machine, which works because rows
 * and expected dates are built in the same zone.
 */
#include "app/services/cleaning_status.h"

#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

using data::Record;
using data::Value;
using services::CleaningEntry;
using services::CleaningStatus;
using services::evaluateCleaning;

namespace {

const QDate kToday(2024, 5, 15);
// Two hours after the time noonOf() gives, so a row cleaned today lies in the past.
const QDateTime kNow(kToday, QTime(14, 0));

qint64 noonOf(QDate day)
{
    return QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
}

// An argument left out becomes an empty Value under its key. The parameters are Value rather than
// numbers so that a row can also carry text where a number belongs.
Record item(Value lastCleaned, Value interval = {}, Value lastUsed = {})
{
    return Record{{"id", "i"},
                  {"make", "Acme"},
                  {"model", "One"},
                  {"lastCleanedDate", lastCleaned},
                  {"cleaningIntervalDays", interval},
                  {"lastUsedDate", lastUsed}};
}

// Compared with EXPECT_STREQ, so a failing row prints the status as a word.
const char* name(CleaningStatus status)
{
    switch (status) {
    case CleaningStatus::due:
        return "due";
    case CleaningStatus::dueSoon:
        return "dueSoon";
    case CleaningStatus::ok:
        return "ok";
    case CleaningStatus::neverCleaned:
        return "neverCleaned";
    case CleaningStatus::disabled:
        return "disabled";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler that warns about unhandled enumerators can point here when one is added.
    return "?";
}

} // namespace

TEST(CleaningStatus, evaluate_givesStatusAndDueDay)
{
    const struct {
        const char* name;
        Record row;
        // Applies when the row holds no number of its own: with 5 here and the text "10" as
        // interval, a cleaning 5 days ago is due today.
        int defaultDays;
        CleaningStatus status;
        // The last cleaning day plus the interval: cleaned 26 days ago with 30 days gives today +
        // 4. The rows place 4 days ahead at ok, 3 and 1 at dueSoon, and today or earlier at due.
        // There is no due day when the interval is 0 or less or no cleaning date can be read.
        std::optional<QDate> due;
        // Does not depend on tracking: interval 0 and a cleaning 400 days ago still give 400. The
        // row with interval -5 and no cleaning date expects disabled, so a switched-off interval
        // wins over neverCleaned.
        std::optional<qint64> daysSince;
    } cases[] = {
        {"cleaned today, 30 days", item(noonOf(kToday), 30), 7, CleaningStatus::ok, kToday.addDays(30), 0},
        {"cleaned today, 3 days", item(noonOf(kToday), 3), 30, CleaningStatus::dueSoon, kToday.addDays(3), 0},
        {"due in 4 days", item(noonOf(kToday.addDays(-26)), 30), 30, CleaningStatus::ok, kToday.addDays(4), 26},
        {"due in 1 day", item(noonOf(kToday.addDays(-29)), 30), 30, CleaningStatus::dueSoon, kToday.addDays(1), 29},
        {"due today", item(noonOf(kToday.addDays(-30)), 30), 30, CleaningStatus::due, kToday, 30},
        {"overdue", item(noonOf(kToday.addDays(-40))), 30, CleaningStatus::due, kToday.addDays(-10), 40},
        {"own interval 0", item(noonOf(kToday.addDays(-400)), 0), 30, CleaningStatus::disabled, std::nullopt, 400},
        {"own interval below 0", item(Value(), -5), 30, CleaningStatus::disabled, std::nullopt, std::nullopt},
        {"default 0", item(noonOf(kToday)), 0, CleaningStatus::disabled, std::nullopt, 0},
        {"never cleaned", item(Value(), 30), 30, CleaningStatus::neverCleaned, std::nullopt, std::nullopt},
        {"default used", item(noonOf(kToday.addDays(-5))), 5, CleaningStatus::due, kToday, 5},
        {"own interval wins", item(noonOf(kToday.addDays(-5)), 10), 5, CleaningStatus::ok, kToday.addDays(5), 5},
        {"interval that is no number", item(noonOf(kToday.addDays(-5)), "10"), 5, CleaningStatus::due, kToday, 5},
        {"date that is no number", item(Value("2024-05-15")), 5, CleaningStatus::neverCleaned, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const CleaningEntry entry = evaluateCleaning(models::firearmKind(), c.row, c.defaultDays, kNow);
        EXPECT_STREQ(name(entry.status), name(c.status)) << c.name;
        // The table names only the day; the entry holds the local midnight that starts it.
        EXPECT_EQ(entry.dueDate, c.due ? std::optional(QDateTime(*c.due, QTime(0, 0))) : std::nullopt) << c.name;
        EXPECT_EQ(entry.daysSince, c.daysSince) << c.name;
    }
}

TEST(CleaningStatus, entry_namesItsItemAndCountsDaysOverdue)
{
    const CleaningEntry entry = evaluateCleaning(models::firearmKind(), item(noonOf(kToday.addDays(-12)), 10), 30, kNow);
    EXPECT_EQ(entry.id(), QStringLiteral("i"));
    EXPECT_EQ(entry.title(), QStringLiteral("Acme One"));
    EXPECT_EQ(entry.intervalDays, 10);
    // Cleaned 12 days ago with an interval of 10, the item was due 2 days ago.
    EXPECT_EQ(entry.daysOverdue(kNow), 2);
    // Before the due day the count is negative, and the late hour does not round it up to 0.
    EXPECT_EQ(entry.daysOverdue(QDateTime(kToday.addDays(-3), QTime(23, 59))), -1);
    const CleaningEntry never = evaluateCleaning(models::firearmKind(), item(Value()), 30, kNow);
    EXPECT_EQ(never.daysOverdue(kNow), std::nullopt);
}

// Both pairs are chosen so that elapsed hours mislead: one hour that crosses midnight must count
// as 1 day, and 24 hours 40 minutes inside the 25-hour day must count as 0.
TEST(CleaningStatus, daysAcrossDaylightSavingChange_areWholeCalendarDays)
{
    TimeZoneGuard zone("America/New_York");
    // Clocks went forward on 10 March 2024: that day has 23 hours.
    const QDateTime cleaned(QDate(2024, 3, 9), QTime(23, 30));
    const QDateTime nextMorning(QDate(2024, 3, 10), QTime(0, 30));
    EXPECT_EQ(services::calendarDaysBetween(cleaned, nextMorning), 1);
    const CleaningEntry entry =
        evaluateCleaning(models::firearmKind(), item(cleaned.toMSecsSinceEpoch(), 1), 30, nextMorning);
    EXPECT_EQ(entry.status, CleaningStatus::due);
    EXPECT_EQ(entry.dueDate, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    // Clocks went back on 3 November 2024: that day has 25 hours.
    EXPECT_EQ(services::calendarDaysBetween(QDateTime(QDate(2024, 11, 3), QTime(0, 10)),
                                            QDateTime(QDate(2024, 11, 3), QTime(23, 50))),
              0);
}

TEST(CleaningStatus, dateHelpers_useLocalCalendarDates)
{
    TimeZoneGuard zone("Europe/Berlin");
    // Berlin is two hours ahead of UTC in May, so this is 01:30 on 16 May there, and the local
    // date must win over the UTC one.
    const QDateTime lateUtc(QDate(2024, 5, 15), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(services::dateOnly(lateUtc), QDateTime(QDate(2024, 5, 16), QTime(0, 0)));
    EXPECT_EQ(services::calendarDaysBetween(QDateTime(QDate(2024, 5, 15), QTime(12, 0)), lateUtc), 1);
    EXPECT_EQ(services::storedDate(Value(qint64(0))), QDateTime::fromMSecsSinceEpoch(0));
    // QDateTime equality compares the instant, so this line checks the moment that was read and
    // not its time spec.
    EXPECT_EQ(services::storedDate(Value(data::DateTimeValue::utc(0))), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(services::storedDate(Value("2024-05-15")), std::nullopt);
    EXPECT_EQ(services::storedDate(Value()), std::nullopt);
}

TEST(CleaningStatus, dirtyBadge_showsDueItemsAndFirearmsUsedSinceCleaning)
{
    const qint64 cleaned = noonOf(kToday.addDays(-2));
    const struct {
        const char* name;
        const models::TableItemKind& kind;
        Record row;
        // True for a due item of either kind, and for a firearm used on a later calendar day than
        // its cleaning. Use at 20:00 after a noon cleaning on the same day does not count. A
        // firearm used but never cleaned is dirty even with interval 0, so the rule about use does
        // not depend on tracking.
        bool dirty;
    } cases[] = {
        {"firearm used on a later day", models::firearmKind(), item(cleaned, 30, noonOf(kToday)), true},
        {"firearm used on the cleaning day", models::firearmKind(),
         item(cleaned, 30, QDateTime(kToday.addDays(-2), QTime(20, 0)).toMSecsSinceEpoch()), false},
        {"firearm used before cleaning", models::firearmKind(), item(cleaned, 30, noonOf(kToday.addDays(-9))), false},
        {"firearm never used", models::firearmKind(), item(cleaned, 30), false},
        {"firearm used, never cleaned, tracking off", models::firearmKind(), item(Value(), 0, noonOf(kToday)), true},
        {"firearm never used nor cleaned", models::firearmKind(), item(Value(), 30), false},
        {"suppressor used later but ok", models::suppressorKind(), item(cleaned, 30, noonOf(kToday)), false},
        {"suppressor due", models::suppressorKind(), item(noonOf(kToday.addDays(-31)), 30), true},
        {"firearm due", models::firearmKind(), item(noonOf(kToday.addDays(-31)), 30), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services::showsDirtyBadge(evaluateCleaning(c.kind, c.row, 30, kNow)), c.dirty) << c.name;
}
