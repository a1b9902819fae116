/*
 * Checks the text and grouping behind the attention list without creating a widget. The helper
 * entry() builds cleaning entries relative to a fixed day, and the tests hand these to the
 * functions that write subtitles, sort entries into groups and lay out rows. That same day is
 * passed on wherever a function needs to know the present, so results do not depend on the real
 * clock.
 */
#include "app/ui/screens/home/attention_rows.h"

#include "app/ui/screens/home/attention_list.h"

#include "app/models/item_kind.h"
#include "app/ui/format.h"

#include <gtest/gtest.h>

namespace {

using services::CleaningEntry;
using services::CleaningStatus;

// Midnight, so that adding whole days gives the start of another day.
const QDateTime today(QDate(2026, 3, 5), QTime(0, 0));

// The title serves as both id and make, which lets tests recognise an entry by its title.
// dueInDays counts from today: -3 is three days overdue, 0 is due today, and no value leaves the
// entry without a due date. The status is taken as given and is not worked out from the dates.
CleaningEntry entry(const QString& title, CleaningStatus status, std::optional<int> dueInDays, qint64 interval = 30,
                    std::optional<int> cleanedDaysAgo = std::nullopt)
{
    CleaningEntry e;
    e.kind = &models::firearmKind();
    e.row = data::Record{{QStringLiteral("id"), title}, {QStringLiteral("make"), title}};
    e.status = status;
    e.intervalDays = interval;
    if (dueInDays)
        e.dueDate = today.addDays(*dueInDays);
    if (cleanedDaysAgo) {
        // Noon instead of midnight, so the cleaning has a time of day as well as a date. With 0
        // days ago it even lies 12 hours after the fixed "today", and the subtitle must still say
        // "today".
        e.lastCleaned = today.addDays(-*cleanedDaysAgo).addSecs(12 * 3600);
        e.daysSince = *cleanedDaysAgo;
    }
    return e;
}

TEST(AttentionRowsTest, theSubtitleNamesTheLastCleaningTheDueDayAndTheInterval)
{
    // %1 stands for the last cleaning as formatDate writes it.
    struct Case {
        const char* name;
        CleaningEntry entry;
        const char* rest;
    };
    // The wording differs by part: one day overdue reads "1 day", while an interval of one reads
    // "Every 1 days". An entry cleaned one day ago says "yesterday" and one cleaned today says
    // "today", in place of a number.
    const Case cases[] = {
        {"due today", entry("a", CleaningStatus::due, 0, 30, 30), "Last cleaned %1 (30 days ago) • Due today • Every 30 days"},
        {"one day over", entry("a", CleaningStatus::due, -1, 30, 31), "Last cleaned %1 (31 days ago) • Overdue by 1 day • Every 30 days"},
        {"three days over", entry("a", CleaningStatus::due, -3, 1, 4), "Last cleaned %1 (4 days ago) • Overdue by 3 days • Every 1 days"},
        {"due tomorrow", entry("a", CleaningStatus::dueSoon, 1, 2, 1), "Last cleaned %1 (yesterday) • Due in 1 day • Every 2 days"},
        {"due in five", entry("a", CleaningStatus::ok, 5, 5, 0), "Last cleaned %1 (today) • Due in 5 days • Every 5 days"},
        {"never cleaned", entry("a", CleaningStatus::neverCleaned, std::nullopt, 0), "No cleaning date recorded • Every 0 days"},
        // The days ago and the interval in plain digits; the days overdue grouped as counts are.
        {"thousands of days", entry("a", CleaningStatus::due, -1234, 1234, 2468),
         "Last cleaned %1 (2468 days ago) • Overdue by 1,234 days • Every 1234 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString rest = QString::fromUtf8(c.rest);
        // The never cleaned case has no %1 in its text and no date to format, so the substitution
        // is left out.
        if (c.entry.lastCleaned)
            rest = rest.arg(formatDate(*c.entry.lastCleaned));
        EXPECT_EQ(ui::cleaningSubtitle(c.entry, today), models::firearmKind().singular() + QStringLiteral(" • ") + rest);
    }
}

// The input is deliberately out of order, with "late" before "later", "soon2" before "soon1" and
// "zeta" before "alpha", so groups that merely kept the input order would fail.
TEST(AttentionRowsTest, entriesFallIntoTheirGroupsInDueOrder)
{
    std::vector<CleaningEntry> entries{
        entry("late", CleaningStatus::due, -1),
        entry("later", CleaningStatus::due, -5),
        entry("soon2", CleaningStatus::dueSoon, 2),
        entry("soon1", CleaningStatus::dueSoon, 1),
        entry("fine", CleaningStatus::ok, 20),
        entry("zeta", CleaningStatus::neverCleaned, std::nullopt),
        entry("alpha", CleaningStatus::neverCleaned, std::nullopt),
    };
    // A firearm used and never cleaned carries the dirty badge and is listed twice.
    CleaningEntry used = entry("used", CleaningStatus::neverCleaned, std::nullopt);
    // The whole record is replaced to add a last use two days before today, stored as milliseconds
    // since the epoch. The status stays neverCleaned.
    used.row = data::Record{{QStringLiteral("id"), QStringLiteral("used")}, {QStringLiteral("make"), QStringLiteral("used")},
                            {QStringLiteral("lastUsedDate"), qint64(today.addDays(-2).toMSecsSinceEpoch())}};
    entries.push_back(used);
    // The groups hold pointers to entries, not copies, so the list is a named variable that lives
    // as long as they are read.
    const services::CleaningEntryList list(std::move(entries));
    const ui::AttentionGroups groups = ui::groupAttention(list);
    auto ids = [](const std::vector<const CleaningEntry*>& list) {
        QStringList out;
        for (const CleaningEntry* e : list)
            out << e->id();
        return out;
    };
    // "used" has no due date and comes before "later", 5 days over, and "late", 1 day over.
    // "fine", due in 20 days, is in none of the three groups.
    EXPECT_EQ(ids(groups.due), (QStringList{"used", "later", "late"}));
    EXPECT_EQ(ids(groups.soon), (QStringList{"soon1", "soon2"}));
    // With no due dates to go by, the order here is alphabetical.
    EXPECT_EQ(ids(groups.never), (QStringList{"alpha", "used", "zeta"}));
}

TEST(AttentionRowsTest, rowsAlikeShareOneSecondLineAndRowsThatDifferInAnyPartHaveTheirOwn)
{
    // All due, all titled alike, so that only what the line shows tells them apart.
    auto due = [](qint64 interval, int cleanedDaysAgo, int dueInDays) {
        // The arguments change places here: the lambda takes the interval first, while entry()
        // takes the due day before it.
        return entry("x", CleaningStatus::due, dueInDays, interval, cleanedDaysAgo);
    };
    CleaningEntry suppressor = due(30, 40, -10);
    suppressor.kind = &models::suppressorKind();
    CleaningEntry laterTheSameDay = due(30, 40, -10);
    // Noon plus 3600 seconds is 13:00 on the same date. The subtitle shows no time of day, so this
    // entry must share its line with the first two.
    laterTheSameDay.lastCleaned = laterTheSameDay.lastCleaned->addSecs(3600);
    auto entries = std::make_shared<services::CleaningEntryList>(services::CleaningEntryList{
        due(30, 40, -10), due(30, 40, -10), due(31, 40, -10), due(30, 41, -10), due(30, 40, -11), suppressor,
        laterTheSameDay});
    const std::shared_ptr<const ui::AttentionList> list = ui::layOutAttention(services::AttentionPair{entries, {}}, today);
    QSet<int> lines;
    int cleaningRows = 0;
    for (const ui::AttentionRow& row : list->rows) {
        if (row.kind != ui::AttentionRow::Kind::cleaning)
            continue;
        ++cleaningRows;
        // row.wrapped is an index into list->wrapped, so equal indexes mean a shared line and the
        // set counts the different ones.
        lines.insert(row.wrapped);
        EXPECT_EQ(list->wrapped[size_t(row.wrapped)].text, ui::cleaningSubtitle(*row.entry, today));
    }
    EXPECT_EQ(cleaningRows, 7);
    // The first two are alike, and so is the one cleaned later on the same day.
    EXPECT_EQ(lines.size(), 5);
}

TEST(AttentionRowsTest, daysAgoAndTheLowLotLine)
{
    // A negative count, as from a date later than today, reads as "today". 1234 stays without a
    // separator, unlike the threshold 2,000 below.
    const std::pair<qint64, const char*> ago[] = {{-2, "today"}, {0, "today"}, {1, "yesterday"}, {2, "2 days ago"}, {1234, "1234 days ago"}};
    for (const auto& [days, text] : ago)
        EXPECT_EQ(ui::daysAgo(days), QString::fromUtf8(text));
    const data::Record lot{{QStringLiteral("caliber"), QStringLiteral("9mm")},
                           {QStringLiteral("quantity"), qint64(1500)},
                           {QStringLiteral("lowStockThreshold"), qint64(2000)}};
    // The section from field 1 onwards drops the first word, the quantity, so only the words after
    // it and the grouped threshold are compared here.
    EXPECT_EQ(ui::lowLotSubtitle(lot).section(QLatin1Char(' '), 1), QStringLiteral("rounds left (alert at 2,000)"));
    // With no quantity in the record the line must start with 0, and with no caliber the title
    // falls back to "Untitled" and the kind's name.
    const data::Record empty{{QStringLiteral("lowStockThreshold"), qint64(0)}};
    EXPECT_TRUE(ui::lowLotSubtitle(empty).startsWith(QStringLiteral("0 ")));
    EXPECT_EQ(ui::lowLotTitle(empty), QStringLiteral("Untitled ") + models::ammoKind().singular());
}

} // namespace
