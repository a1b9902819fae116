/*
 * Runs small CSV files through the import planner and compares the result with hand-written
 * expectations. A table file is split into header and data rows; the header is mapped to fields by
 * autoMap, and planImport turns each data row into an action, its messages and the values to
 * write. The same table drives a second test, which makes every row again through written() and
 * compares it with the plan. Further tests look at the planned values, and the last two tables
 * check the helpers that tell repeated rows and total rows apart from real items.
 */
#include "app/services/csv/csv_export.h"
#include "app/services/csv/import_planning.h"

#include "services/csv/csv_test_values.h"

#include <gtest/gtest.h>

using namespace services::csv;
using data::Record;
using data::Value;
using A = ImportAction;

namespace {

// The collection that firearm files are planned against. The serial SN1 lets a file row with "sn1"
// count as already owned, f-del is marked deleted so that its ID in a file leads to a new item,
// and f-corp holds a registration that must come back unchanged.
const data::RecordList kFirearms{
    {{"id", "f-1"}, {"make", "Colt"}, {"model", "1911"}, {"serialNumber", "SN1"}, {"deleted", false}},
    {{"id", "f-del"}, {"make", "S&W"}, {"model", "686"}, {"deleted", true}},
    {{"id", "f-corp"}, {"make", "HK"}, {"model", "MP5"}, {"registeredTo", "Corporation"}, {"deleted", false}},
};

// Its 50 rounds matter: a file row with 9MM, federal and 10 rounds is still a duplicate of this
// lot, so the count is left out when comparing with the collection. Between rows of one file the
// count does matter: 20 and 40 rounds of the same ammo are both created.
const data::RecordList kLots{
    {{"id", "a-1"}, {"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(50)}, {"deleted", false}},
};

// What one data row of the file must become.
struct Expected {
    ImportAction action;
    // Compared as a whole and in order, so an empty list means that the row must carry no note at
    // all. For an error row the reason comes first, then the notes on single cells.
    QStringList messages;
};

// One file with the plan expected for it. The name ends up in the test's name, so it must be
// unique in the table and hold nothing but letters, digits and underscores.
struct PlanCase {
    const char* name;
    // A function rather than an item kind, called when the test body runs.
    const models::ItemKind& (*kind)();
    CsvRows file; // the header row first
    // One entry for each row after the header, blank and skipped rows included, so the list is one
    // shorter than the file.
    std::vector<Expected> rows;
    // With false, "12 ga" in the caliber column no longer gives the row the type Shotgun or the
    // note about it.
    bool inferTypes = true;
};

// Fill-down is the least obvious part. A blank caliber takes the last one above it, even across
// blank and total rows: 9mm, blank row, Total, then a Colt B without caliber gives 9mm and a note.
// An arrows row takes no caliber, yet the row after it still gets the 9mm from further up. Filling
// comes before the search for duplicates: 9mm PMC 5 followed by a blank caliber with PMC 5 is a
// duplicate, and then carries the duplicate message alone, without the fill note.
const PlanCase kPlanCases[] = {
    {"blankAndTotalRows", firearm,
     {{"Make", "Model", "Caliber"}, {"", " ", ""}, {}, {"Grand total:", "", "x"}, {"Sum", "1"}, {"", "", "$2.50"},
      {"Colt", "12", "3"}},
     {{A::blank, {"Blank row"}}, {A::blank, {"Blank row"}}, {A::skipped, {"Looks like a total row"}},
      {A::skipped, {"Looks like a total row"}}, {A::skipped, {"Looks like a total row"}}, {A::create, {}}}},
    {"numbersOnlyWithoutIdentityColumns_skipped", firearm, {{"Caliber", "Notes"}, {"9", "10"}},
     {{A::skipped, {"Looks like a total row"}}}},
    {"fillDownAcrossBlankAndTotalRows", firearm,
     {{"Make", "Model", "Caliber"}, {"Colt", "A", "9mm"}, {"", "", ""}, {"Total", "", ""}, {"Colt", "B", ""}},
     {{A::create, {}}, {A::blank, {"Blank row"}}, {A::skipped, {"Looks like a total row"}},
      {A::create, {"Filled from above: Caliber"}}}},
    {"fillDownSkipsRowsTheFieldDoesNotSuit", ammo,
     {{"Caliber", "Lot type", "Brand", "Qty"}, {"9mm", "", "PMC", "5"}, {"", "Arrows", "Easton", "6"}, {"", "", "CCI", "7"}},
     {{A::create, {}}, {A::create, {}}, {A::create, {"Filled from above: Caliber"}}}},
    {"fillDownHasNothingAboveTheFirstRow", firearm, {{"Make", "Model", "Caliber"}, {"Colt", "A", ""}}, {{A::create, {}}}},
    {"shotgunGuess", firearm, {{"Make", "Model", "Caliber"}, {"Remington", "870", "12 ga"}},
     {{A::create, {"Type inferred: Shotgun (from caliber)"}}}},
    {"shotgunGuessOff", firearm, {{"Make", "Model", "Caliber"}, {"Remington", "870", "12 ga"}}, {{A::create, {}}}, false},
    {"shotgunGuessNotOverAType", firearm, {{"Make", "Model", "Caliber", "Type"}, {"Rem", "870", ".410", "Rifle"}},
     {{A::create, {}}}},
    {"identityMissing_error", firearm, {{"Make", "Model", "Notes"}, {"", "", "spare"}},
     {{A::error, {"Make or Model is required"}}}},
    {"modelMissing_createdWithNote", firearm, {{"Make", "Model"}, {"Colt", ""}}, {{A::create, {"Model missing"}}}},
    {"accessoryNameMissing_error", accessory, {{"Name", "Notes"}, {"", "x"}}, {{A::error, {"Name is required"}}}},
    {"noIdentityColumn_newRowsRefused", firearm, {{"Caliber", "Notes"}, {"9mm", "spare"}},
     {{A::error, {"Make or Model is required"}}}},
    {"arrowsNeedNoCaliber", ammo, {{"Lot type", "Brand", "Quantity"}, {"arrows", "Easton", "12"}}, {{A::create, {}}}},
    {"ammoBlankQuantity_keepsDefaultWithNote", ammo, {{"Caliber", "Brand", "Quantity"}, {"9mm", "Blazer", ""}},
     {{A::create, {"Quantity on hand (rounds) missing"}}}},
    {"booleanMaybe_createdWithNote", firearm, {{"Make", "Model", "Curio & Relic eligible"}, {"Colt", "M", "maybe"}},
     {{A::create, {"Curio & Relic eligible: \"maybe\" is not Yes or No - left empty"}}}},
    {"maskedSerialOnUpdate_keepsStored", firearm, {{"ID", "Make", "Model", "Serial number"}, {"f-1", "Colt", "1911", "****N1"}},
     {{A::unchanged, {"Already up to date"}}}},
    {"maskedSerialOnNewRow_leftBlank", firearm, {{"Make", "Model", "Serial number"}, {"Ruger", "10/22", "****1234"}},
     {{A::create, {"Masked number left blank"}}}},
    {"updateOfOneField", firearm, {{"ID", "Make", "Model", "Notes"}, {"f-1", "Colt", "1911", "new note"}},
     {{A::update, {"Changes: Notes"}}}},
    {"blankRequiredCellOnUpdate_neverClears", firearm, {{"ID", "Make", "Model"}, {"f-1", "Colt", ""}},
     {{A::unchanged, {"Already up to date"}}}},
    {"guardedIdReadBack", firearm, {{"ID", "Make", "Model"}, {"'=x-1", "Colt", "X"}}, {{A::create, {}}}},
    {"duplicateById", firearm, {{"ID", "Make", "Model"}, {"f-1", "Colt", "1911"}, {"f-1", "Colt", "1911"}},
     {{A::unchanged, {"Already up to date"}}, {A::duplicate, {"Same ID as an earlier row in this file"}}}},
    {"duplicateBySerialInFile", firearm,
     {{"Make", "Model", "Serial"}, {"Ruger", "LCP", "abc9"}, {"Ruger", "LCP II", "ABC9 "}},
     {{A::create, {}}, {A::duplicate, {"Same as an earlier row in this file"}}}},
    {"duplicateOfCollection", firearm, {{"Make", "Model", "Serial"}, {"Colt", "Other", "sn1"}},
     {{A::duplicate, {"Already in your collection (Colt 1911)"}}}},
    {"duplicateWholeRowWithoutSerial", firearm, {{"Make", "Model"}, {"Glock", "19"}, {"glock", "19"}},
     {{A::create, {}}, {A::duplicate, {"Same as an earlier row in this file"}}}},
    {"ammoIdenticalRows_secondDuplicate", ammo, {{"Caliber", "Brand", "Qty"}, {"5.56", "PMC", "20"}, {"5.56", "PMC", "20"}},
     {{A::create, {}}, {A::duplicate, {"Same as an earlier row in this file"}}}},
    {"ammoRowsDifferingInCount_bothCreated", ammo,
     {{"Caliber", "Brand", "Qty"}, {"5.56", "PMC", "20"}, {"5.56", "PMC", "40"}}, {{A::create, {}}, {A::create, {}}}},
    {"ammoSameAsCollection", ammo, {{"Caliber", "Brand", "Qty"}, {"9MM", "federal", "10"}},
     {{A::duplicate, {"Already in your collection (9mm \u2013 Federal)"}}}},
    {"deletedId_addedAgainThenDuplicate", firearm, {{"ID", "Make", "Model"}, {"f-del", "S&W", "686"}, {"f-del", "S&W", "686"}},
     {{A::create, {"Was deleted before; added again as a new item"}},
      {A::duplicate, {"Same ID as an earlier row in this file"}}}},
    {"plainNumberId_replaced", firearm, {{"ID", "Make", "Model"}, {"7", "S&W", "686"}, {"0x1F", "S&W", "629"}},
     {{A::create, {"New ID given (the file's ID was not usable)"}}, {A::create, {"New ID given (the file's ID was not usable)"}}}},
    {"corporationRoundTrip_unchanged", firearm,
     {{"ID", "Make", "Model", "Registered to"}, {"f-corp", "HK", "MP5", "Corporation"}},
     {{A::unchanged, {"Already up to date"}}}},
    {"rowsFilledFromAboveRepeatingEarlierOnes_areDuplicates", ammo,
     {{"Caliber", "Brand", "Qty"}, {"9mm", "PMC", "5"}, {"", "PMC", "5"}, {"", "CCI", "7"}, {"", "", ""}, {"", "CCI", "7"}},
     {{A::create, {}}, {A::duplicate, {"Same as an earlier row in this file"}}, {A::create, {"Filled from above: Caliber"}},
      {A::blank, {"Blank row"}}, {A::duplicate, {"Same as an earlier row in this file"}}}},
    {"errorRowsKeepNotes", firearm, {{"Make", "Model", "Price"}, {"", "", "lots"}},
     {{A::error, {"Make or Model is required", "Purchase price: \"lots\" is not an amount - left empty"}}}},
};

// Holds no state of its own; it ties the table to the two tests below, so a new case is run by
// both.
class PlanImport : public testing::TestWithParam<PlanCase> {};

// Plans a file the way the table describes it, with the columns mapped from its own header. The
// file must have at least that header row, because front() is read without a check.
ImportPlan planned(const models::ItemKind& kind, const CsvRows& file, bool inferTypes = true)
{
    const ColumnMapping mapping = autoMap(kind, file.front());
    // Kinds other than ammo, accessories included, are planned against the firearms.
    const data::RecordList& existing = kind.id() == QStringLiteral("ammo") ? kLots : kFirearms;
    // mid(1) drops the header, so planImport sees data rows alone and mapping entry n belongs to
    // cell n of each row.
    return planImport(kind, file.mid(1), mapping, std::make_shared<const data::RecordList>(existing),
                      defaultFillDown(mapping), inferTypes, kClock);
}

TEST_P(PlanImport, plansEachRow)
{
    const PlanCase& c = GetParam();
    const ImportPlan plan = planned(c.kind(), c.file, c.inferTypes);
    // Stops the test on a different count, since the loop below reads both lists by the same
    // index.
    ASSERT_EQ(plan.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
        // Rows are numbered as in the file, starting at 1 with the header, so the first data row,
        // i = 0, is row 2.
        EXPECT_EQ(plan.rows[i].rowNumber, int(i) + 2);
        EXPECT_EQ(plan.rows[i].action, c.rows[i].action) << "row " << i + 2 << ": "
                                                         << plan.rows[i].messages.join(" / ").toStdString();
        EXPECT_EQ(plan.rows[i].messages, c.rows[i].messages) << "row " << i + 2;
    }
}

// What the import writes of a row, made again without the checks and notes of the preview, is
// what the planned row holds.
TEST_P(PlanImport, eachRowIsWrittenAsPlanned)
{
    const PlanCase& c = GetParam();
    const ImportPlan plan = planned(c.kind(), c.file, c.inferTypes);
    // Goes by the plan's own size; whether that is the expected number of rows is checked in
    // plansEachRow.
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        const ImportRow row = plan.rows[i];
        const ImportRow written = plan.rows.written(i);
        EXPECT_EQ(written.rowNumber, row.rowNumber);
        EXPECT_EQ(written.action, row.action) << "row " << i + 2;
        // Blank, skipped, duplicate, unchanged and error rows are not written, so their values and
        // IDs are not compared.
        if (row.action != A::create && row.action != A::update)
            continue;
        EXPECT_EQ(written.values, row.values) << "row " << i + 2;
        EXPECT_EQ(written.id, row.id) << "row " << i + 2;
    }
}

// Gives each test the name of its case instead of an index, so a failure shows which entry to look
// at.
INSTANTIATE_TEST_SUITE_P(Cases, PlanImport, testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A text ID from the file is kept, while the plain number 7 is refused and leaves the row without
// an ID.
TEST(PlanImportValues, createHoldsTheWholeRecordAndItsId)
{
    const ImportPlan plan = planned(firearm(), {{"ID", "Make", "Model", "Caliber", "Condition"},
                                                {"my-own-id", " Colt ", "Python", "12 gauge", "Pristine"},
                                                {"7", "S&W", "686", ".357", ""}});
    const ImportRow& row = plan.rows[0];
    EXPECT_EQ(row.id, QStringLiteral("my-own-id"));
    EXPECT_EQ(row.values.value("make"), Value("Colt"));
    EXPECT_EQ(row.values.value("firearmType"), Value("Shotgun"));
    // A guessed field is listed here besides being in the values, so it can be told from one that
    // the file gave.
    EXPECT_EQ(row.inferred, QSet<QString>{"firearmType"});
    // "Pristine" is not one of the known conditions, so the field becomes Other and the file's
    // word moves to conditionOther.
    EXPECT_EQ(row.values.value("condition"), Value("Other"));
    EXPECT_EQ(row.values.value("conditionOther"), Value("Pristine"));
    EXPECT_EQ(plan.rows[1].id, std::nullopt);
    // Both rows are creates and count as writes, but just the 12 gauge one has a guessed type;
    // .357 leads to no guess.
    EXPECT_EQ(plan.toWrite(), 2);
    EXPECT_EQ(plan.inferredCount(), 1);
}

// Make and model equal the stored f-1 and the masked serial is passed over, which leaves the
// notes. The whole record is compared, so one extra field would fail the test.
TEST(PlanImportValues, updateHoldsOnlyTheChangedFields)
{
    const ImportPlan plan =
        planned(firearm(), {{"ID", "Make", "Model", "Notes", "Serial"}, {"f-1", "Colt", "1911", "oiled", "****N1"}});
    EXPECT_EQ(plan.rows[0].values, (Record{{"notes", "oiled"}}));
    EXPECT_EQ(plan.rows[0].id, QStringLiteral("f-1"));
}

// A trust name with a blank registration makes the new item owned by the trust.
TEST(PlanImportValues, deletedIdIsDroppedAndNewRowsFromTrustsAreTrustOwned)
{
    const ImportPlan plan = planned(firearm(), {{"ID", "Make", "Model", "NFA trust", "Registered to"},
                                                {"f-del", "S&W", "686", "Smith Trust", ""},
                                                {"", "HK", "SP5", "Smith Trust", "Corporation"}});
    // The row is created without an ID, so the deleted record's ID is not used again.
    EXPECT_EQ(plan.rows[0].id, std::nullopt);
    EXPECT_EQ(plan.rows[0].values.value("registeredTo"), Value("Trust"));
    EXPECT_EQ(plan.rows[0].values.value("trustName"), Value("Smith Trust"));
    // A registration the file gives stays as it is.
    EXPECT_EQ(plan.rows[1].values.value("registeredTo"), Value("Corporation"));
}

// The file has no quantity column at all, and the new lot still gets a count of 0 rather than no
// value.
TEST(PlanImportValues, blankAmmoQuantityKeepsZero)
{
    const ImportPlan plan = planned(ammo(), {{"Caliber", "Brand"}, {".22 LR", "CCI"}});
    EXPECT_EQ(plan.rows[0].action, A::create);
    EXPECT_EQ(plan.rows[0].values.value("quantity"), Value(qint64(0)));
}

// A file with make and model but no name column is still accepted for accessories: the name is put
// together from the trimmed cells, "Leupold" and " VX-3 " giving "Leupold VX-3", and the category
// is set to Optic.
TEST(PlanImportValues, olderOpticsFileNamesAccessories)
{
    const ImportPlan plan = planned(accessory(), {{"Make", "Model"}, {"Leupold", " VX-3 "}, {"", ""}});
    EXPECT_TRUE(isLegacyOpticsImport(accessory(), autoMap(accessory(), {"Make", "Model"})));
    EXPECT_EQ(plan.rows[0].values.value("name"), Value("Leupold VX-3"));
    EXPECT_EQ(plan.rows[0].values.value("category"), Value("Optic"));
}

// Calls planImport directly, because planned() takes its mapping from autoMap and this test needs
// a third column with no field. Its cell must leave neither a value nor a message.
TEST(PlanImportValues, columnWithoutMappingIsNotRead)
{
    const ColumnMapping mapping{QString("make"), QString("model"), std::nullopt};
    const ImportPlan plan =
        planImport(firearm(), {{"Colt", "X", "=garbage"}}, mapping, {}, {}, true, kClock);
    EXPECT_FALSE(plan.rows[0].values.contains("notes"));
    EXPECT_EQ(plan.rows[0].messages, QStringList{});
}

// Two records and whether their keys must be equal; the text of the keys is left to the prefixes
// test.
struct NaturalKeyCase {
    const char* name;
    const models::ItemKind& (*kind)();
    Record a;
    Record b;
    bool same;
};

// A usable serial decides alone, so " AB1 " with a make equals "ab1" without one. A masked serial
// does not count, since different guns can show the same last digits; there the makes X and Y keep
// the keys apart.
const NaturalKeyCase kNaturalKeyCases[] = {
    {"serialIgnoresCaseAndSpace", firearm, {{"serialNumber", " AB1 "}, {"make", "X"}}, {{"serialNumber", "ab1"}}, true},
    {"maskedSerialFallsBackToColumns", firearm, {{"serialNumber", "****1234"}, {"make", "X"}},
     {{"serialNumber", "****1234"}, {"make", "Y"}}, false},
    {"columnsIgnoreCase", firearm, {{"make", "Colt"}}, {{"make", " colt"}}, true},
    {"ammoIgnoresQuantity", ammo, {{"caliber", "9mm"}, {"quantity", qint64(5)}},
     {{"caliber", "9MM"}, {"quantity", qint64(50)}}, true},
    {"ammoDiffersByLotNumber", ammo, {{"caliber", "9mm"}, {"lotNumber", "A"}}, {{"caliber", "9mm"}, {"lotNumber", "B"}},
     false},
};

class NaturalKey : public testing::TestWithParam<NaturalKeyCase> {};

TEST_P(NaturalKey, comparesRecords)
{
    const NaturalKeyCase& c = GetParam();
    EXPECT_EQ(naturalKey(c.kind(), c.a) == naturalKey(c.kind(), c.b), c.same);
}

INSTANTIATE_TEST_SUITE_P(Cases, NaturalKey, testing::ValuesIn(kNaturalKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The prefix tells which fields the key was built from. Empty ammo fields keep their separators,
// hence the 16 bars after 9mm, so a field added to the ammo key would change this number.
TEST(NaturalKey, prefixes)
{
    EXPECT_EQ(naturalKey(firearm(), {{"serialNumber", "X1"}}), "sn:x1");
    EXPECT_TRUE(naturalKey(firearm(), {}).startsWith("all:"));
    EXPECT_EQ(naturalKey(ammo(), {{"caliber", "9mm"}}), "ammo:9mm" + QString("|").repeated(16));
}

// The cells are read against the header set up in the test below: Model, Make, Rounds, Price,
// Notes.
struct TotalCase {
    const char* name;
    CsvRow cells;
    bool total;
};

// There are two ways to be a total row. The first cell with text is a label such as "Sub total:",
// matched as a whole, so "Totally" fails and so does "Total" after "Colt". Or model and make are
// blank and the rest are amounts, as in 1,200, $5.00 and -3; 1911 in the model column or the word
// "rds" rules that out.
const TotalCase kTotalCases[] = {
    {"total", {"Total", "5"}, true},
    {"subTotalColon", {"", " Sub total: ", "x"}, true},
    {"grandTotals", {"GRAND TOTALS"}, true},
    {"sum", {"sum:"}, true},
    {"lowerCaseGrandTotal", {"grand total", "12"}, true},
    {"dollarSpacedNumbers", {"", "", "$ 12", "0.5"}, true},
    {"totalLater_notTotal", {"Colt", "Total"}, false},
    {"totalWord_notLabel", {"Totally"}, false},
    {"numbersWithBlankIdentity", {"", "", "1,200", "$5.00", "-3"}, true},
    {"numbersInIdentity", {"1911", "", "1,200"}, false},
    {"numberAndWord", {"", "", "12", "rds"}, false},
    {"empty", {"", " "}, false},
};

class IsTotalRow : public testing::TestWithParam<TotalCase> {};

TEST_P(IsTotalRow, recognisesSums)
{
    // Model and make come first here, so the first two cells of a case are the ones that identify
    // a firearm.
    const ColumnMapping mapping = autoMap(firearm(), {"Model", "Make", "Rounds", "Price", "Notes"});
    EXPECT_EQ(isTotalRow(firearm(), GetParam().cells, mapping), GetParam().total);
}

INSTANTIATE_TEST_SUITE_P(Cases, IsTotalRow, testing::ValuesIn(kTotalCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
