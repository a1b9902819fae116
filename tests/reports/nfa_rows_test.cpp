/*
 * Checks how stored records become NFA report rows, owner text, pending days and a summary line,
 * without making a PDF. Tables of cases feed in edge values such as padded or blank text, nulls
 * and dates beyond the range. Pending days need the exact status text while the summary trims it,
 * so a padded status is counted as pending but gets no days.
 */
#include "app/reports/nfa_rows.h"

#include "app/data/row_errors.h"
#include "support/report_moment.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

using data::Record;
using namespace reports;

namespace {

// Puts the kind before the title, so one comparison shows the order across kinds as well as within
// them.
QStringList titlesOf(const std::vector<NfaReportRow>& rows)
{
    QStringList titles;
    for (const NfaReportRow& row : rows)
        titles << row.kind->singular() + u':' + row.kind->titleOf(row.row);
    return titles;
}

// Makes the rows without nfaReportRows, so the statuses reach the summary in the order given.
std::vector<NfaReportRow> rowsWithStatuses(const QList<data::Value>& statuses)
{
    std::vector<NfaReportRow> rows;
    for (const data::Value& status : statuses)
        rows.push_back({&models::suppressorKind(), Record{{"nfaStatus", status}}});
    return rows;
}

} // namespace

TEST(NfaRows, onlyNfaFirearmsAndSuppressorsAreListedSortedByLowerCasedTitle)
{
    // The bow is dropped despite its tax stamp number, as are the plain rifle and delta, whose
    // nfaNotes is just spaces. Bravo stays for its form type and Echo for its notes. A suppressor
    // stays even when its record is empty.
    const KindRecords records{
        {&models::bowKind(), {Record{{"make", "Aardvark"}, {"taxStampNumber", "1"}}}},
        {&models::firearmKind(),
         {Record{{"make", "Zulu"}, {"model", "SBR"}, {"firearmType", "Short-barreled rifle (SBR)"}},
          Record{{"make", "plain"}, {"model", "rifle"}, {"firearmType", "Rifle"}},
          Record{{"make", "Bravo"}, {"model", "Form only"}, {"firearmType", "Rifle"}, {"nfaFormType", "Form 4"}},
          Record{{"make", "delta"}, {"model", "notes"}, {"nfaNotes", "  "}},
          Record{{"make", "Echo"}, {"model", "Notes"}, {"nfaNotes", "waiting"}},
          Record{{"make", "\u00c9clair"}, {"model", "MG"}, {"firearmType", "Machine gun"}}}},
        {&models::suppressorKind(), {Record{{"make", "alpha"}, {"model", "can"}}, Record{}}},
    };
    // Ignoring case puts alpha before Bravo. The accented title comes after Zulu because the order
    // goes by character code, not by a locale's alphabet.
    EXPECT_EQ(titlesOf(nfaReportRows(records)),
              (QStringList{"Suppressor:alpha can", "Firearm:Bravo Form only", "Firearm:Echo Notes", "Suppressor:Untitled Suppressor",
                           "Firearm:Zulu SBR", "Firearm:\u00c9clair MG"}));
    EXPECT_TRUE(nfaReportRows({}).empty());
    EXPECT_TRUE(isNfaReportItem(models::firearmKind(), Record{{"nfaSubmittedDate", localMs(2025, 1, 1)}}));
}

TEST(NfaRows, ownerTextNamesTrustCorporationOrIndividual)
{
    // Names are trimmed and a blank one counts as missing, but registeredTo has to match exactly:
    // Trust with a leading space falls through to Individual.
    const struct {
        Record record;
        const char* owner;
    } cases[] = {
        {{{"registeredTo", "Trust"}, {"trustName", " Family Trust "}}, "Trust: Family Trust"},
        {{{"registeredTo", "Trust"}}, "Trust"},
        {{{"registeredTo", "Trust"}, {"trustName", "  "}}, "Trust"},
        {{{"registeredTo", "Corporation"}, {"nfaOwnerName", "Acme LLC"}}, "Corporation: Acme LLC"},
        {{{"registeredTo", "Corporation"}}, "Corporation"},
        {{{"registeredTo", " Trust"}, {"trustName", "X"}}, "Individual"},
        {{}, "Individual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        EXPECT_EQ(nfaOwnerText(c.record), QString::fromUtf8(c.owner));
    }
}

TEST(NfaRows, daysPendingCountLocalCalendarDaysOnlyForPending)
{
    // Has to come before now and the cases, whose local times are worked out in the zone then in
    // force.
    const TimeZoneGuard zone("America/New_York");
    // 2026-03-08 is the spring change in New York: the day has 23 hours.
    const QDateTime now(QDate(2026, 3, 10), QTime(0, 30));
    // From 23:00 on March 7 to 00:30 on March 10 only 48.5 hours pass, two full days, yet three
    // midnights are crossed and the answer is 3. A future submission gives 0, not a negative
    // count, and a date stored as text gives no count instead of an error.
    const struct {
        const char* name;
        Record record;
        std::optional<qint64> days;
    } cases[] = {
        {"across the change", {{"nfaStatus", "Pending"}, {"nfaSubmittedDate", localMs(2026, 3, 7, 23)}}, 3},
        {"same day", {{"nfaStatus", "Pending"}, {"nfaSubmittedDate", localMs(2026, 3, 10, 0)}}, 0},
        {"a year", {{"nfaStatus", "Pending"}, {"nfaSubmittedDate", localMs(2025, 3, 10)}}, 365},
        {"future", {{"nfaStatus", "Pending"}, {"nfaSubmittedDate", localMs(2026, 4, 1)}}, 0},
        {"padded status", {{"nfaStatus", " Pending"}, {"nfaSubmittedDate", localMs(2026, 3, 1)}}, std::nullopt},
        {"approved", {{"nfaStatus", "Approved"}, {"nfaSubmittedDate", localMs(2026, 3, 1)}}, std::nullopt},
        {"no date", {{"nfaStatus", "Pending"}}, std::nullopt},
        {"date as text", {{"nfaStatus", "Pending"}, {"nfaSubmittedDate", "2026-03-01"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nfaDaysPending(c.record, now), c.days);
    }
    EXPECT_THROW(nfaDaysPending(Record{{"nfaStatus", "Pending"}, {"nfaSubmittedDate", std::numeric_limits<qint64>::max()}}, now),
                 std::range_error);
}

TEST(NfaRows, theSummaryCountsStatusesInTheFixedOrderThenOthers)
{
    // In the fourth case the null and the blank status together make "2 no status", placed last.
    // In the fifth, approved leads although On Hold came first; statuses outside the fixed order
    // follow in lower case, with repeats merged.
    const struct {
        QList<data::Value> statuses;
        const char* summary;
    } cases[] = {
        {{}, "0 NFA items"},
        {{"Pending"}, "1 NFA item: 1 pending"},
        {{"Approved", "Pending", "Approved"}, "3 NFA items: 1 pending, 2 approved"},
        {{" Pending ", data::Value(), "  ", "Withdrawn", "Not submitted", "Denied"},
         "6 NFA items: 1 not submitted, 1 pending, 1 denied, 1 withdrawn, 2 no status"},
        {{"On Hold", "Approved", "Lost In Mail", "On Hold"}, "4 NFA items: 1 approved, 2 on hold, 1 lost in mail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(nfaReportSummary(rowsWithStatuses(c.statuses)), QString::fromUtf8(c.summary));
    }
    EXPECT_EQ(nfaReportSummary(rowsWithStatuses(QList<data::Value>(1234, data::Value("Approved")))),
              QStringLiteral("1,234 NFA items: 1,234 approved"));
}
