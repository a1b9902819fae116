/*
 * Pins the table declarations to the format of the database file: the text that creates each
 * table, the order and names of columns, the column groups a table carries, and the statements and
 * names built from them. Expected SQL is put together from separate lists of definitions, and the
 * expected keys are written out, so a change to a declaration alone makes a test fail. Order
 * counts throughout, since group columns come first and a table's own columns follow them.
 */
#include "app/data/app_database.h"
#include "app/data/column_groups.h"
#include "app/data/tables/accessories.h"
#include "app/data/tables/ammo_changes.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/tables/app_settings.h"
#include "app/data/tables/bows.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/data/tables/documents.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/optics.h"
#include "app/data/tables/photos.h"
#include "app/data/tables/round_logs.h"
#include "app/data/tables/suppressors.h"
#include "app/data/tables/trusts.h"

#include "data/expected_column_definitions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace data;

namespace {

// CREATE TABLE IF NOT EXISTS "name" (definitions, PRIMARY KEY ("id")), the form of a new file.
QString createStatement(const char* table, const std::vector<QString>& definitions, const char* key = "id")
{
    QStringList parts(definitions.begin(), definitions.end());
    // The primary key is a part of its own after the columns, joined to them by the same comma.
    // The settings table passes key here, as it has no id.
    parts.append(QStringLiteral("PRIMARY KEY (\"%1\")").arg(QString::fromUtf8(key)));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(QString::fromUtf8(table), parts.join(QStringLiteral(", ")));
}

// Pairs a table with what its declaration has to produce. The table is held as a pointer to the
// function that returns it by reference, so no declaration is copied.
struct DdlCase {
    const TableDeclaration& (*table)();
    QString expected;
    // Checked apart from the text: it still fails when a column is missing from both the
    // declaration and the expected definitions.
    int columnCount;
};

std::vector<DdlCase> ddlCases()
{
    // The groups stand in the order in which their columns appear in the table, with the seven nfa
    // columns last, just before the table's own.
    const auto allGroups = concat({syncDefinitions, itemV5Definitions, acquisitionV5Definitions, conditionV5Definitions,
                                   estateV8Definitions, recordV12Definitions, nfaV14Definitions});
    const auto sixGroups = concat({syncDefinitions, itemV5Definitions, acquisitionV5Definitions, conditionV5Definitions,
                                   estateV8Definitions, recordV12Definitions});
    // Ammo lots go without the acquisition and condition groups, which leaves 35 group columns
    // instead of 59.
    const auto lotGroups = concat({syncDefinitions, itemV5Definitions, estateV8Definitions, recordV12Definitions});
    // Each count is the group columns plus the table's own: bows 59 + 16 = 75, suppressors 59 + 7
    // + 17 = 83, ammo lots 35 + 27 = 62. Ammo changes, trusts and round logs are compared with a
    // whole statement instead of one put together here.
    return {
        {firearmsTable, createStatement("firearms", concat({allGroups, firearmsOwnDefinitions})), 84},
        {suppressorsTable, createStatement("suppressors", concat({allGroups, suppressorsOwnDefinitions})), 83},
        {opticsTable, createStatement("optics", concat({syncDefinitions, opticsOwnDefinitions})), 12},
        {ammoLotsTable, createStatement("ammo_lots", concat({lotGroups, ammoLotsOwnDefinitions})), 62},
        {accessoriesTable, createStatement("accessories", concat({sixGroups, accessoriesOwnDefinitions})), 74},
        {photosTable, createStatement("photos", concat({syncDefinitions, photosOwnDefinitions})), 11},
        {cleaningLogsTable, createStatement("cleaning_logs", concat({syncDefinitions, cleaningLogsOwnDefinitions})), 8},
        {documentsTable, createStatement("documents", concat({syncDefinitions, documentsOwnDefinitions})), 13},
        {appSettingsTable, createStatement("app_settings", appSettingsOwnDefinitions, "key"), 3},
        {bowsTable, createStatement("bows", concat({sixGroups, bowsOwnDefinitions})), 75},
        {ammoChangesTable, ammoChangesCreateStatement, 9},
        {trustsTable, trustsCreateStatement, 8},
        {roundLogsTable, roundLogsCreateStatement, 12},
    };
}

TEST(TableDeclarations, createStatement_matchesTheFileFormat)
{
    for (const DdlCase& c : ddlCases()) {
        const TableDeclaration& table = c.table();
        // One loop covers all tables, so the name is added to tell which of them failed.
        EXPECT_EQ(table.createTableSql(), c.expected) << table.sqlName().toStdString();
        EXPECT_EQ(table.columnCount(), c.columnCount) << table.sqlName().toStdString();
    }
}

TEST(TableDeclarations, allTables_areTheThirteenInSchemaOrder)
{
    // Compared as a list, so a table that is added, dropped or moved has to be changed here too.
    QStringList names;
    for (const TableDeclaration* table : AppDatabase::allTables())
        names.append(table->sqlName());
    EXPECT_EQ(names, QStringList({"firearms", "suppressors", "optics", "ammo_lots", "accessories", "photos",
                                  "cleaning_logs", "documents", "app_settings", "bows", "ammo_changes", "trusts",
                                  "round_logs"}));
}

TEST(TableDeclarations, addColumnStatement_usesTheSameDefinition)
{
    // The column is looked up by its key, manufactureYear, and the statement uses its SQL name,
    // manufacture_year.
    EXPECT_EQ(firearmsTable().addColumnSql(firearmsTable().column(QStringLiteral("manufactureYear"))),
              QStringLiteral(R"(ALTER TABLE "firearms" ADD COLUMN "manufacture_year" INTEGER NULL)"));
    // SQLite refuses to add a NOT NULL column without a default, as rows already there would have
    // no value for it. Here they get 0, which the check allows.
    EXPECT_EQ(ammoLotsTable().addColumnSql(ammoLotsTable().column(QStringLiteral("favorite"))),
              QStringLiteral(R"(ALTER TABLE "ammo_lots" ADD COLUMN "favorite" INTEGER NOT NULL DEFAULT 0 CHECK ("favorite" IN (0, 1)))"));
}

// Keeps the order of the declaration, which is what the tests below compare.
QStringList keysOf(const TableDeclaration& table)
{
    QStringList keys;
    for (const Column& column : table.columns())
        keys.append(column.key);
    return keys;
}

// The keys of the six groups shared by firearms, suppressors, bows and accessories, in column
// order. A column added to one of these groups belongs here at the same place, and it moves every
// own column of those tables by one.
const QStringList groupKeys59 = {
    "id", "createdAt", "updatedAt", "deleted", "storageLocation", "archived", "archivedAt", "dispositionReason",
    "disposedDate", "disposedToName", "disposedToAddress", "disposedToDob", "disposedToIdType", "disposedToIdNumber",
    "disposedToFflName", "disposedToFflNumber", "dispositionPriceCents", "dispositionFfl", "form4473Ref",
    "dispositionNotes", "acquiredFromAddress", "acquisitionMethod", "sourceFflName", "sourceFflNumber",
    "transferFflName", "transferFflNumber", "importer", "countryOfManufacture", "extraSerials", "curioRelic",
    "antique", "condition", "conditionOther", "finishPercent", "originalBox", "originalPapers", "refinished",
    "refinishedBy", "nonOriginalParts", "nonOriginalPartsNote", "boreCondition", "conditionNotes",
    "gradingStandard", "gradedDate", "heirName", "heirRelationship", "heirContact", "alternateHeir",
    "transferNotes", "marketValueCents", "marketValueAsOf", "marketValueSource", "policeReportNumber",
    "policeDepartment", "policeAddress", "policePhone", "policeOfficer", "policeReportedDate", "atfNotifiedDate"};

TEST(TableDeclarations, keys_areInColumnOrder)
{
    EXPECT_EQ(keysOf(bowsTable()),
              groupKeys59 + QStringList({"make", "model", "serialNumber", "bowType", "handedness", "drawWeight",
                                         "drawLength", "bowLength", "ratedSpeedFps", "purchasePlace", "purchaseDate",
                                         "purchasePriceCents", "manufactureYear", "lastUsedDate",
                                         "stringReplacedDate", "notes"}));
    EXPECT_EQ(keysOf(accessoriesTable()),
              groupKeys59 + QStringList({"name", "category", "make", "model", "serialNumber", "purchasePlace",
                                         "purchaseDate", "purchasePriceCents", "notes", "manufactureYear", "quantity",
                                         "linkedItemType", "linkedItemId", "linkStatus", "linkLocation"}));
    // These seven stand between the 59 shared keys and the table's own ones.
    const QStringList nfa = {"nfaFormType", "nfaFilingMethod", "nfaOwnerName", "nfaSubmittedDate",
                             "nfaApprovedDate", "nfaStatus", "nfaNotes"};
    EXPECT_EQ(keysOf(suppressorsTable()),
              groupKeys59 + nfa
                  + QStringList({"make", "model", "serialNumber", "caliber", "taxStampNumber", "purchasePlace",
                                 "purchaseDate", "purchasePriceCents", "roundCount", "lastCleanedDate", "notes",
                                 "manufactureYear", "cleaningIntervalDays", "suppressorType", "taxStampSerial",
                                 "registeredTo", "trustId"}));
    // Written out in full because ammo lots lack the 24 keys from acquiredFromAddress to
    // gradedDate, which lie in the middle of the shared list.
    EXPECT_EQ(keysOf(ammoLotsTable()),
              QStringList({"id", "createdAt", "updatedAt", "deleted", "storageLocation", "archived", "archivedAt",
                           "dispositionReason", "disposedDate", "disposedToName", "disposedToAddress",
                           "disposedToDob", "disposedToIdType", "disposedToIdNumber", "disposedToFflName",
                           "disposedToFflNumber", "dispositionPriceCents", "dispositionFfl", "form4473Ref",
                           "dispositionNotes", "heirName", "heirRelationship", "heirContact", "alternateHeir",
                           "transferNotes", "marketValueCents", "marketValueAsOf", "marketValueSource",
                           "policeReportNumber", "policeDepartment", "policeAddress", "policePhone",
                           "policeOfficer", "policeReportedDate", "atfNotifiedDate", "caliber", "brand", "load",
                           "grain", "lotNumber", "quantity", "lowStockThreshold", "notes", "packaging", "lotType",
                           "model", "material", "spine", "arrowLength", "nockType", "fletching", "headType",
                           "cuttingDiameter", "shellLength", "shotLoadType", "shotSize", "shotWeightOz",
                           "slugType", "favorite", "muzzleVelocity", "muzzleVelocityUnit", "casingType"}));
    EXPECT_EQ(keysOf(firearmsTable()).first(), QStringLiteral("id"));
    // The own columns of firearms begin after 59 shared and 7 nfa keys, at index 66. With the
    // count of 84 checked above, this leaves 18 own columns, at 66 to 83.
    EXPECT_EQ(keysOf(firearmsTable()).at(66), QStringLiteral("make"));
    EXPECT_EQ(keysOf(firearmsTable()).last(), QStringLiteral("trustId"));
}

TEST(TableDeclarations, groups_areCarriedAsDeclared)
{
    struct Case {
        const TableDeclaration& (*table)();
        std::vector<ColumnGroup> groups;
    };
    // NfaV14 is kept at the end so that the cases for bows and accessories can take the whole list
    // less its last entry.
    const std::vector<ColumnGroup> all = {ColumnGroup::Sync,     ColumnGroup::ItemV5,    ColumnGroup::AcquisitionV5,
                                          ColumnGroup::ConditionV5, ColumnGroup::EstateV8, ColumnGroup::RecordV12,
                                          ColumnGroup::NfaV14};
    // The two ends of the range are covered as well: firearms and suppressors carry all groups,
    // and the settings table carries none.
    const std::vector<Case> cases = {
        {firearmsTable, all},
        {suppressorsTable, all},
        {bowsTable, {all.begin(), all.end() - 1}},
        {accessoriesTable, {all.begin(), all.end() - 1}},
        {ammoLotsTable, {ColumnGroup::Sync, ColumnGroup::ItemV5, ColumnGroup::EstateV8, ColumnGroup::RecordV12}},
        {photosTable, {ColumnGroup::Sync}},
        {trustsTable, {ColumnGroup::Sync}},
        {appSettingsTable, {}},
    };
    for (const Case& c : cases) {
        // Each table is asked about every group, so a group carried by mistake fails just as a
        // missing one does.
        for (const ColumnGroup group : all) {
            const bool expected = std::find(c.groups.begin(), c.groups.end(), group) != c.groups.end();
            EXPECT_EQ(c.table().hasGroup(group), expected) << c.table().sqlName().toStdString();
            // For a group that the table lacks the list of columns is empty; for one it carries,
            // it is as long as the group itself.
            EXPECT_EQ(c.table().columnsOf(group).size(), expected ? columnsOfGroup(group).size() : 0u);
        }
    }
    // Lookup by key or by SQL name gives a null pointer for a column the table doesn't have, so a
    // caller that isn't sure of the column must test the result before using it.
    EXPECT_EQ(ammoLotsTable().columnByKey(QStringLiteral("curioRelic")), nullptr);
    EXPECT_EQ(ammoLotsTable().columnBySqlName(QStringLiteral("nfa_status")), nullptr);
    EXPECT_EQ(bowsTable().columnBySqlName(QStringLiteral("nfa_status")), nullptr);
}

TEST(TableDeclarations, onlyIdAndTimes_areRequiredOnInsertInItemTables)
{
    // The other columns of these tables may be absent from an insert. A new column that is neither
    // nullable nor given a default would turn up in this list and fail the test.
    for (const TableDeclaration* table : AppDatabase::itemTables()) {
        QStringList required;
        for (const Column& column : table->columns())
            if (column.isRequiredOnInsert())
                required.append(column.key);
        EXPECT_EQ(required, QStringList({"id", "createdAt", "updatedAt"})) << table->sqlName().toStdString();
    }
}

TEST(TableDeclarations, primaryKey_isIdExceptForSettings)
{
    // The settings table is recognised by its address, which works because appSettingsTable
    // returns the very object that allTables points to.
    for (const TableDeclaration* table : AppDatabase::allTables())
        EXPECT_EQ(table->primaryKey(), table == &appSettingsTable() ? QStringLiteral("key") : QStringLiteral("id"));
}

TEST(TableDeclarations, qualifiedColumn_usesTableOrAlias)
{
    // The column is asked for by key and comes back by its SQL name, with both parts in quotes.
    EXPECT_EQ(firearmsTable().qualified(QStringLiteral("updatedAt")), QStringLiteral(R"("firearms"."updated_at")"));
    // A second argument takes the place of the table name. In an SQLite upsert, excluded stands
    // for the row that could not be inserted.
    EXPECT_EQ(firearmsTable().qualified(QStringLiteral("updatedAt"), QStringLiteral("excluded")),
              QStringLiteral(R"("excluded"."updated_at")"));
}

} // namespace
