/*
 * Checks how stored records become ledger rows: which fields are joined into each cell, when a
 * record counts as disposed, how dates are read and in what order the rows come. Records are
 * handed over grouped by kind, and the rows of all kinds come back in one sorted list. Most tests
 * send a single firearm through a helper and look at one cell. The column titles, which depend on
 * the same flag as the buyer's personal details, are checked last.
 */
#include "app/reports/ad_ledger_rows.h"
#include "support/report_moment.h"

#include <gtest/gtest.h>

#include <limits>

using data::Record;
using namespace reports;

namespace {

// Builds the ledger for one firearm and returns its row. If no row came back the result is a blank
// one, so a test expecting empty text would still pass.
LedgerRow firearmRow(const Record& record, bool curioRelic = false)
{
    const std::vector<LedgerRow> rows = buildLedgerRows({{&models::firearmKind(), {record}}}, curioRelic);
    return rows.empty() ? LedgerRow{} : rows.front();
}

} // namespace

TEST(AdLedgerRows, manufacturerNamesHomeBuiltsAndImporters)
{
    // The acquisition method must be "Built (PMF)" once outer spaces are trimmed; "Built" alone
    // changes nothing. The make then moves into brackets, and the importer is added after it: "PMF
    // (Aero) / Imp: Century". With an importer and no make, the separator stays at the front,
    // space included.
    const struct {
        Record record;
        const char* manufacturer;
    } cases[] = {
        {{{"make", " Colt "}}, "Colt"},
        {{{"acquisitionMethod", "Built (PMF)"}}, "PMF"},
        {{{"make", "Aero"}, {"acquisitionMethod", "Built (PMF)"}}, "PMF (Aero)"},
        {{{"make", "Aero"}, {"acquisitionMethod", "Built (PMF)"}, {"importer", "Century"}}, "PMF (Aero) / Imp: Century"},
        {{{"importer", "Century"}}, " / Imp: Century"},
        {{{"make", "Aero"}, {"acquisitionMethod", " Built (PMF) "}}, "PMF (Aero)"},
        {{{"make", "Aero"}, {"acquisitionMethod", "Built"}}, "Aero"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        EXPECT_EQ(firearmRow(c.record).manufacturer, QString::fromUtf8(c.manufacturer));
    }
}

TEST(AdLedgerRows, serialTypeAndSourceJoinTheirNonEmptyParts)
{
    // The second serial is added with "; also " and keeps its line break. The model is stored as a
    // number here and comes out as the text "10".
    const LedgerRow full = firearmRow({{"serialNumber", "A1"}, {"extraSerials", "B2\nC3"}, {"firearmType", "Rifle"},
                                       {"caliber", ".308"}, {"purchasePlace", "Gun Shop"}, {"acquiredFromAddress", "1 Main St"},
                                       {"sourceFflName", "Shop LLC"}, {"sourceFflNumber", "1-23"}, {"model", 10}});
    EXPECT_EQ(full.serial, QStringLiteral("A1; also B2\nC3"));
    EXPECT_EQ(full.type, QStringLiteral("Rifle"));
    EXPECT_EQ(full.caliber, QStringLiteral(".308"));
    EXPECT_EQ(full.model, QStringLiteral("10"));
    EXPECT_EQ(full.acquiredFrom, QStringLiteral("Gun Shop; 1 Main St; FFL: Shop LLC 1-23"));
    // A missing first part takes its separator with it, so the text starts at "also". In the same
    // way a licence number without a name follows "FFL: " directly.
    EXPECT_EQ(firearmRow({{"extraSerials", "B2"}}).serial, QStringLiteral("also B2"));
    EXPECT_EQ(firearmRow({{"sourceFflNumber", "9-99"}}).acquiredFrom, QStringLiteral("FFL: 9-99"));
    // The type of a suppressor starts with the name of its kind and takes its detail from
    // suppressorType. The firearmType in the second record is ignored.
    const std::vector<LedgerRow> suppressors = buildLedgerRows(
        {{&models::suppressorKind(), {Record{{"make", "A"}}, Record{{"make", "B"}, {"suppressorType", "Rimfire"}, {"firearmType", "Rifle"}}}}},
        false);
    ASSERT_EQ(suppressors.size(), 2u);
    EXPECT_EQ(suppressors[0].type, QStringLiteral("Suppressor"));
    EXPECT_EQ(suppressors[1].type, QStringLiteral("Suppressor - Rimfire"));
}

TEST(AdLedgerRows, disposedToFollowsTheDisposedRuleAndTheCurioRelicFlag)
{
    const qint64 sold = localMs(2025, 6, 1);
    // Being archived, having a disposal date or having a buyer's name each make a record disposed;
    // an address or a reason alone does not, so the "kept" case gives empty text. The reason goes
    // in brackets and is dropped when there is a name, but an ID type alone does not displace it:
    // "ID DL; (Sold)". Birth date and ID appear only with the flag set.
    const struct {
        const char* name;
        Record record;
        bool curioRelic;
        const char* disposedTo;
    } cases[] = {
        {"kept", {{"disposedToAddress", "1 Elm"}, {"dispositionReason", "Sold"}}, false, ""},
        {"archived, nothing recorded", {{"archived", true}}, false, ""},
        {"archived with a reason", {{"archived", true}, {"dispositionReason", " Stolen "}}, false, "(Stolen)"},
        {"dated with a reason", {{"disposedDate", sold}, {"dispositionReason", "Sold"}}, false, "(Sold)"},
        {"named, reason dropped", {{"disposedToName", "Pat"}, {"dispositionReason", "Sold"}}, false, "Pat"},
        {"full",
         {{"archived", true}, {"disposedToName", "Pat"}, {"disposedToAddress", "1 Elm"}, {"disposedToFflName", "Shop"},
          {"disposedToFflNumber", "1-2"}, {"disposedToDob", "1980-01-02"}, {"disposedToIdType", "DL"}, {"disposedToIdNumber", "D123"}},
         false, "Pat; 1 Elm; FFL: Shop 1-2"},
        {"full with the flag",
         {{"archived", true}, {"disposedToName", "Pat"}, {"disposedToAddress", "1 Elm"}, {"disposedToFflName", "Shop"},
          {"disposedToFflNumber", "1-2"}, {"disposedToDob", "1980-01-02"}, {"disposedToIdType", "DL"}, {"disposedToIdNumber", "D123"}},
         true, "Pat; 1 Elm; FFL: Shop 1-2; DOB 1980-01-02; ID DL D123"},
        {"only an ID number", {{"archived", true}, {"disposedToIdNumber", "D123"}}, true, "ID D123"},
        {"ID and a reason", {{"archived", true}, {"disposedToIdType", "DL"}, {"dispositionReason", "Sold"}}, true, "ID DL; (Sold)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firearmRow(c.record, c.curioRelic).disposedTo, QString::fromUtf8(c.disposedTo));
    }
}

TEST(AdLedgerRows, datesAreLocalTimesFromNumbersOrDateTimes)
{
    // The disposal date is text here, neither a number nor a date value, so it gives no date
    // instead of being parsed.
    const LedgerRow row = firearmRow({{"purchaseDate", localMs(2020, 2, 29)}, {"disposedDate", "2021-01-01"}});
    // The number stands for noon local time on that day, and the row keeps the time as well as the
    // date.
    EXPECT_EQ(row.acquiredDate, QDateTime(QDate(2020, 2, 29), QTime(12, 0)));
    EXPECT_EQ(row.disposedDate, std::nullopt);
    const data::DateTimeValue stored = data::DateTimeValue::fromLocal(QDate(2019, 7, 4), QTime(9, 0));
    EXPECT_EQ(firearmRow({{"purchaseDate", stored}}).acquiredDate, QDateTime(QDate(2019, 7, 4), QTime(9, 0)));
    // A number of milliseconds too large for a date is reported by an exception, not turned into a
    // wrong or missing date.
    EXPECT_THROW(firearmRow({{"disposedDate", std::numeric_limits<qint64>::max()}}), std::range_error);
}

TEST(AdLedgerRows, datedRowsComeFirstOldestFirstThenUndatedByName)
{
    // Ruger and Can share the same date, so their order shows what happens on a tie: they stay in
    // the order given, firearms before suppressors, although Can comes first by name. "colt" B is
    // listed before "Colt" a to show that the model decides once the makes are equal without
    // regard to case.
    const KindRecords records{
        {&models::firearmKind(),
         {Record{{"make", "Aardvark"}, {"model", "Undated"}}, Record{{"make", "Ruger"}, {"purchaseDate", localMs(2020, 1, 1)}},
          Record{{"make", "colt"}, {"model", "B"}}, Record{{"make", "Sig"}, {"purchaseDate", localMs(2010, 5, 5)}},
          Record{{"make", "Colt"}, {"model", "a"}}, Record{{"make", "Zeiss"}}}},
        {&models::suppressorKind(),
         {Record{{"make", "Can"}, {"purchaseDate", localMs(2020, 1, 1)}}, Record{{"make", "banish"}}}},
    };
    // Each entry is make and model run together. In the expected list, neighbouring literals
    // without a comma, such as "Colt" "a", are joined by the compiler into one entry.
    QStringList order;
    for (const LedgerRow& row : buildLedgerRows(records, false))
        order << row.manufacturer + row.model;
    // Undated names are compared without regard to case: "banish" before "Colt", "Zeiss" last.
    EXPECT_EQ(order, (QStringList{"Sig", "Ruger", "Can", "Aardvark" "Undated", "banish", "Colt" "a", "colt" "B",
                                  "Zeiss"}));
}

TEST(AdLedgerRows, columnTitlesNameDobAndIdOnlyWithTheFlag)
{
    EXPECT_EQ(adLedgerColumnTitles(false, LedgerTitles::csv).join(u'|'),
              QStringLiteral("Manufacturer/Importer|Model|Serial|Type|Caliber|Acquired date|Acquired from|Disposed date|Disposed to"));
    // The two formats differ only in the last title, and only when the flag is set.
    EXPECT_EQ(adLedgerColumnTitles(false, LedgerTitles::pdf), adLedgerColumnTitles(false, LedgerTitles::csv));
    EXPECT_EQ(adLedgerColumnTitles(true, LedgerTitles::csv).back(), QStringLiteral("Disposed to (incl. DOB / ID)"));
    EXPECT_EQ(adLedgerColumnTitles(true, LedgerTitles::pdf).back(), QStringLiteral("Disposed to (DOB / ID)"));
}
