/*
 * Brings the tables and data of an older database file up to the current schema, one version at a
 * time. upgradeSchema loops over the versions and gives each its own transaction, in which
 * migrateStep picks the step function by number and the new version is then stored in the file.
 * Step N leads from version N to N + 1, and later steps rely on columns and tables that earlier
 * ones made, so their order is fixed. Some steps take column definitions from the current table
 * declarations, others from SQL text kept here; the helpers check the file first and add only the
 * columns it lacks.
 */
#include "app/data/schema_migrations.h"

#include "app/data/app_database.h"
#include "app/data/archery_conversion.h"
#include "app/data/column_groups.h"
#include "app/data/schema_queries.h"
#include "app/data/tables/accessories.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/tables/app_settings.h"
#include "app/data/tables/bows.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/data/tables/documents.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/optics.h"
#include "app/data/tables/suppressors.h"
#include "app/data/transaction.h"
#include "app/util/errors.h"

#include <QRegularExpression>

namespace data {

namespace {

// Runs the statements in list order and stops at the first that throws, leaving it to the caller's
// transaction to undo the earlier ones.
void runAll(Connection& connection, const QStringList& statements)
{
    for (const QString& statement : statements)
        connection.exec(statement);
}

// Adds a declared column through its table's own definition, unless the file has it already.
void addColumn(Connection& connection, const TableDeclaration& table, const QString& key)
{
    // The key is the declaration's name for the column, such as manufactureYear; the file is
    // checked for the SQL name, such as manufacture_year.
    const Column& column = table.column(key);
    if (!columnExists(connection, table.sqlName(), column.sqlName))
        connection.exec(table.addColumnSql(column));
}

// Checks column by column, so a table that holds part of the group receives just the rest.
void addGroup(Connection& connection, const TableDeclaration& table, ColumnGroup group)
{
    for (const Column& column : columnsOfGroup(group))
        addColumn(connection, table, column.key);
}

// A literal ALTER TABLE t ADD COLUMN c ..., run only when t has no column c.
void runGuarded(Connection& connection, const QString& statement)
{
    // Matches unquoted names only: ALTER TABLE ammo_lots ADD COLUMN shell_length TEXT NULL yields
    // ammo_lots and shell_length. A statement with quoted names does not match and ends in the
    // StateError below, before any SQL runs.
    static const QRegularExpression guard(QStringLiteral(R"(ALTER TABLE (\w+) ADD COLUMN (\w+))"));
    const QRegularExpressionMatch match = guard.match(statement);
    if (!match.hasMatch())
        throw StateError("An upgrade statement does not name its table and column.");
    if (!columnExists(connection, match.captured(1), match.captured(2)))
        connection.exec(statement);
}

// ALTER TABLE "t" ADD COLUMN <definition>, run only when t has no column named by the
// definition's first word.
void addDefinition(Connection& connection, const QString& table, const QString& definition)
{
    // For "market_value_cents INTEGER NULL" this gives market_value_cents. The definition must
    // start with the bare column name: a leading space would give an empty name, and quotes would
    // become part of it.
    const QString name = definition.section(u' ', 0, 0);
    if (!columnExists(connection, table, name))
        connection.exec(QStringLiteral("ALTER TABLE \"") + table + QStringLiteral("\" ADD COLUMN ") + definition);
}

// The bows table as the upgrade to version 7 created it: the groups of version 5 and the bow's
// own columns; later steps add the estate and value columns.
const QString bowsVersion7Sql = QStringLiteral(
    R"sql(CREATE TABLE "bows" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "storage_location" TEXT NULL, "archived" INTEGER NOT NULL DEFAULT 0 CHECK ("archived" IN (0, 1)), "archived_at" TEXT NULL, "disposition_reason" TEXT NULL, "disposed_date" TEXT NULL, "disposed_to_name" TEXT NULL, "disposed_to_address" TEXT NULL, "disposed_to_dob" TEXT NULL, "disposed_to_id_type" TEXT NULL, "disposed_to_id_number" TEXT NULL, "disposed_to_ffl_name" TEXT NULL, "disposed_to_ffl_number" TEXT NULL, "disposition_price_cents" INTEGER NULL, "disposition_ffl" TEXT NULL, "form4473_ref" TEXT NULL, "disposition_notes" TEXT NULL, "acquired_from_address" TEXT NULL, "acquisition_method" TEXT NULL, "source_ffl_name" TEXT NULL, "source_ffl_number" TEXT NULL, "transfer_ffl_name" TEXT NULL, "transfer_ffl_number" TEXT NULL, "importer" TEXT NULL, "country_of_manufacture" TEXT NULL, "extra_serials" TEXT NULL, "curio_relic" INTEGER NOT NULL DEFAULT 0 CHECK ("curio_relic" IN (0, 1)), "antique" INTEGER NOT NULL DEFAULT 0 CHECK ("antique" IN (0, 1)), "condition" TEXT NULL, "condition_other" TEXT NULL, "finish_percent" INTEGER NULL, "original_box" INTEGER NOT NULL DEFAULT 0 CHECK ("original_box" IN (0, 1)), "original_papers" INTEGER NOT NULL DEFAULT 0 CHECK ("original_papers" IN (0, 1)), "refinished" INTEGER NOT NULL DEFAULT 0 CHECK ("refinished" IN (0, 1)), "refinished_by" TEXT NULL, "non_original_parts" INTEGER NOT NULL DEFAULT 0 CHECK ("non_original_parts" IN (0, 1)), "non_original_parts_note" TEXT NULL, "bore_condition" TEXT NULL, "condition_notes" TEXT NULL, "grading_standard" TEXT NULL, "graded_date" TEXT NULL, "make" TEXT NOT NULL DEFAULT '', "model" TEXT NOT NULL DEFAULT '', "serial_number" TEXT NULL, "bow_type" TEXT NULL, "handedness" TEXT NULL, "draw_weight" TEXT NULL, "draw_length" TEXT NULL, "bow_length" TEXT NULL, "rated_speed_fps" INTEGER NULL, "purchase_place" TEXT NULL, "purchase_date" TEXT NULL, "purchase_price_cents" INTEGER NULL, "manufacture_year" INTEGER NULL, "last_used_date" TEXT NULL, "string_replaced_date" TEXT NULL, "notes" TEXT NULL, PRIMARY KEY ("id")))sql");

// Each row records a change to a lot (delta) together with the count that resulted
// (quantity_after). The lot_id has no REFERENCES clause, so SQLite does not check that the lot
// exists.
const QString ammoChangesSql = QStringLiteral(
    R"sql(CREATE TABLE IF NOT EXISTS "ammo_changes" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "lot_id" TEXT NOT NULL, "changed_at" TEXT NOT NULL, "delta" INTEGER NOT NULL, "quantity_after" INTEGER NOT NULL, "reason" TEXT NULL, PRIMARY KEY ("id")))sql");

// IF NOT EXISTS leaves a table that is already there as it is, with its rows, and does not compare
// its columns with this text.
const QString trustsSql = QStringLiteral(
    R"sql(CREATE TABLE IF NOT EXISTS "trusts" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "name" TEXT NOT NULL DEFAULT '', "trust_date" TEXT NULL, "trustees" TEXT NULL, "notes" TEXT NULL, PRIMARY KEY ("id")))sql");

// An item is named by the pair item_type and item_id, as in photos and cleaning_logs, so the id
// alone does not tell which table it belongs to. A row may stand without a lot, since lot_id can
// be NULL.
const QString roundLogsSql = QStringLiteral(
    R"sql(CREATE TABLE IF NOT EXISTS "round_logs" ("id" TEXT NOT NULL, "created_at" TEXT NOT NULL, "updated_at" TEXT NOT NULL, "deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("deleted" IN (0, 1)), "item_type" TEXT NOT NULL, "item_id" TEXT NOT NULL, "used_on" TEXT NOT NULL, "rounds" INTEGER NOT NULL, "lot_id" TEXT NULL, "source_label" TEXT NOT NULL DEFAULT '', "from_stock" INTEGER NOT NULL DEFAULT 0 CHECK ("from_stock" IN (0, 1)), "notes" TEXT NULL, PRIMARY KEY ("id")))sql");

// Step 2 depends on this one: its conversion reads manufacture_year from optics and updates
// cleaning_logs, so both must be in place before it runs.
void step1(Connection& c)
{
    addColumn(c, firearmsTable(), QStringLiteral("manufactureYear"));
    addColumn(c, firearmsTable(), QStringLiteral("cleaningIntervalDays"));
    addColumn(c, suppressorsTable(), QStringLiteral("manufactureYear"));
    addColumn(c, suppressorsTable(), QStringLiteral("cleaningIntervalDays"));
    addColumn(c, opticsTable(), QStringLiteral("manufactureYear"));
    c.exec(cleaningLogsTable().createTableSql());
}

// The column comes first because the conversion's INSERT names manufacture_year among the
// accessory columns it fills.
void step2(Connection& c)
{
    addColumn(c, accessoriesTable(), QStringLiteral("manufactureYear"));
    runAll(c, opticToAccessorySql());
}

// Changes data only; the tables keep their columns.
void step3(Connection& c)
{
    runAll(c, aowToOtherSql());
}

// Ammo lots take the item group but neither the acquisition nor the condition group. The optics
// table gets nothing here, as step 2 has moved its rows to accessories. The documents table is
// created from its current declaration, so it may already hold columns that a later step adds; the
// guard in that step then passes over them.
void step4(Connection& c)
{
    for (const TableDeclaration* table : {&firearmsTable(), &suppressorsTable(), &accessoriesTable()}) {
        addGroup(c, *table, ColumnGroup::ItemV5);
        addGroup(c, *table, ColumnGroup::AcquisitionV5);
        addGroup(c, *table, ColumnGroup::ConditionV5);
    }
    addGroup(c, ammoLotsTable(), ColumnGroup::ItemV5);
    addColumn(c, suppressorsTable(), QStringLiteral("suppressorType"));
    addColumn(c, ammoLotsTable(), QStringLiteral("packaging"));
    c.exec(documentsTable().createTableSql());
}

void step5(Connection& c)
{
    c.exec(appSettingsTable().createTableSql());
}

// The archery conversion runs last, when the bows table and the new lot columns exist.
void step6(Connection& c)
{
    // The check is needed because bowsVersion7Sql has no IF NOT EXISTS and would fail on a file
    // that has the table.
    if (!tableExists(c, QStringLiteral("bows")))
        c.exec(bowsVersion7Sql);
    // These are declaration keys, not SQL names, because addColumn looks the column up in the
    // table's declaration.
    for (const char* key : {"lotType", "model", "material", "spine", "arrowLength", "nockType", "fletching",
                            "headType", "cuttingDiameter"})
        addColumn(c, ammoLotsTable(), QString::fromLatin1(key));
    convertArcheryToBows(c);
}

// Bows can be in this list because step 6 created the table without the estate columns.
void step7(Connection& c)
{
    for (const TableDeclaration* table :
         {&firearmsTable(), &suppressorsTable(), &ammoLotsTable(), &accessoriesTable(), &bowsTable()})
        addGroup(c, *table, ColumnGroup::EstateV8);
    for (const char* statement : {"ALTER TABLE ammo_lots ADD COLUMN shell_length TEXT NULL",
                                  "ALTER TABLE ammo_lots ADD COLUMN shot_load_type TEXT NULL",
                                  "ALTER TABLE ammo_lots ADD COLUMN shot_size TEXT NULL",
                                  "ALTER TABLE ammo_lots ADD COLUMN shot_weight_oz TEXT NULL",
                                  "ALTER TABLE ammo_lots ADD COLUMN slug_type TEXT NULL"})
        runGuarded(c, QString::fromLatin1(statement));
    // The history table must exist before the starting counts are inserted into it.
    c.exec(ammoChangesSql);
    runAll(c, startingCountSql());
}

// SQLite accepts a NOT NULL column in ADD COLUMN only with a default that is not NULL. Existing
// accessories therefore read as quantity 1, and existing photos and documents as in_report 0,
// while the link columns start as NULL.
void step8(Connection& c)
{
    for (const char* statement :
         {"ALTER TABLE accessories ADD COLUMN quantity INTEGER NOT NULL DEFAULT 1",
          "ALTER TABLE accessories ADD COLUMN linked_item_type TEXT NULL",
          "ALTER TABLE accessories ADD COLUMN linked_item_id TEXT NULL",
          "ALTER TABLE accessories ADD COLUMN link_status TEXT NULL",
          "ALTER TABLE accessories ADD COLUMN link_location TEXT NULL",
          R"sql(ALTER TABLE photos ADD COLUMN in_report INTEGER NOT NULL DEFAULT 0 CHECK ("in_report" IN (0, 1)))sql",
          R"sql(ALTER TABLE documents ADD COLUMN in_report INTEGER NOT NULL DEFAULT 0 CHECK ("in_report" IN (0, 1)))sql"})
        runGuarded(c, QString::fromLatin1(statement));
}

// Existing lots read as 0, not favorite, through the default that the NOT NULL column needs.
void step9(Connection& c)
{
    runGuarded(c, QStringLiteral(
                      R"sql(ALTER TABLE ammo_lots ADD COLUMN favorite INTEGER NOT NULL DEFAULT 0 CHECK ("favorite" IN (0, 1)))sql"));
}

// Adds three nullable columns to each of two tables, six in all, each checked on its own. No
// REFERENCES clause ties trust_id to the trusts table, so creating that table afterwards does no
// harm.
void step10(Connection& c)
{
    for (const char* table : {"firearms", "suppressors"})
        for (const char* column : {"tax_stamp_serial", "registered_to", "trust_id"})
            runGuarded(c, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT NULL")
                              .arg(QString::fromLatin1(table), QString::fromLatin1(column)));
    c.exec(trustsSql);
}

// Adds ten nullable columns to each of five tables. The names here are SQL names, so the step does
// not depend on the tables' current declarations.
void step11(Connection& c)
{
    for (const char* table : {"firearms", "suppressors", "bows", "accessories", "ammo_lots"})
        for (const char* definition :
             {"market_value_cents INTEGER NULL", "market_value_as_of TEXT NULL", "market_value_source TEXT NULL",
              "police_report_number TEXT NULL", "police_department TEXT NULL", "police_address TEXT NULL",
              "police_phone TEXT NULL", "police_officer TEXT NULL", "police_reported_date TEXT NULL",
              "atf_notified_date TEXT NULL"})
            addDefinition(c, QString::fromLatin1(table), QString::fromLatin1(definition));
}

// Without NOT NULL the columns accept NULL, which is what existing lots hold after the step.
void step12(Connection& c)
{
    for (const char* definition : {"muzzle_velocity INTEGER", "muzzle_velocity_unit TEXT", "casing_type TEXT"})
        addDefinition(c, QStringLiteral("ammo_lots"), QString::fromLatin1(definition));
}

// Existing firearms and suppressors hold NULL in all seven new columns; nothing is derived from
// their older fields.
void step13(Connection& c)
{
    for (const char* table : {"firearms", "suppressors"})
        for (const char* definition :
             {"nfa_form_type TEXT NULL", "nfa_filing_method TEXT NULL", "nfa_owner_name TEXT NULL",
              "nfa_submitted_date TEXT NULL", "nfa_approved_date TEXT NULL", "nfa_status TEXT NULL",
              "nfa_notes TEXT NULL"})
            addDefinition(c, QString::fromLatin1(table), QString::fromLatin1(definition));
    c.exec(roundLogsSql);
}

} // namespace

// The order matters. Photos and logs are moved first, while accessories still lacks the optics: an
// optic a1 keeps its id unless an accessory a1 exists, and then becomes optic-a1. After the INSERT
// every optic would seem to clash. The INSERT applies the same id rule, so the moved rows still
// point at their item. The name joins make and model, or is "Optic" when both are blank. Optics
// marked deleted are copied with their flag. Emptying optics last means a second run finds nothing
// to copy.
const QStringList& opticToAccessorySql()
{
    static const QStringList statements = {
        QStringLiteral("UPDATE photos SET item_type = 'accessory', item_id = CASE WHEN EXISTS (SELECT 1 FROM "
                       "accessories a WHERE a.id = photos.item_id) THEN 'optic-' || item_id ELSE item_id END WHERE "
                       "item_type = 'optic'"),
        QStringLiteral("UPDATE cleaning_logs SET item_type = 'accessory', item_id = CASE WHEN EXISTS (SELECT 1 FROM "
                       "accessories a WHERE a.id = cleaning_logs.item_id) THEN 'optic-' || item_id ELSE item_id END "
                       "WHERE item_type = 'optic'"),
        QStringLiteral("INSERT INTO accessories (id, created_at, updated_at, deleted, name, category, make, model, "
                       "serial_number, purchase_place, purchase_date, purchase_price_cents, notes, manufacture_year) "
                       "SELECT CASE WHEN EXISTS (SELECT 1 FROM accessories a WHERE a.id = o.id) THEN 'optic-' || o.id "
                       "ELSE o.id END, o.created_at, o.updated_at, o.deleted, CASE WHEN TRIM(COALESCE(o.make, '') || "
                       "' ' || COALESCE(o.model, '')) = '' THEN 'Optic' ELSE TRIM(TRIM(COALESCE(o.make, '')) || ' ' || "
                       "TRIM(COALESCE(o.model, ''))) END, 'Optic', o.make, o.model, o.serial_number, o.purchase_place, "
                       "o.purchase_date, o.purchase_price_cents, o.notes, o.manufacture_year FROM optics o"),
        QStringLiteral("DELETE FROM optics"),
    };
    return statements;
}

// Trimming and lowercasing let " AOW " match 'aow'. A NULL type counts as '' and is left alone,
// and a second run changes nothing because 'Other' is not in the list.
const QStringList& aowToOtherSql()
{
    static const QStringList statements = {
        QStringLiteral("UPDATE firearms SET firearm_type = 'Other' WHERE LOWER(TRIM(COALESCE(firearm_type, ''))) IN "
                       "('any other weapon (aow)', 'any other weapon', 'aow')"),
    };
    return statements;
}

// A live lot a1 with quantity 50 gets the row start-a1 with delta 50 and quantity_after 50, dated
// by the lot's updated_at. Any history row, even one marked deleted, keeps a lot from getting
// another, so the statement can be repeated.
const QStringList& startingCountSql()
{
    static const QStringList statements = {
        QStringLiteral("INSERT INTO ammo_changes (id, created_at, updated_at, deleted, lot_id, changed_at, delta, "
                       "quantity_after, reason) SELECT 'start-' || a.id, a.updated_at, a.updated_at, 0, a.id, "
                       "a.updated_at, a.quantity, a.quantity, 'Starting count' FROM ammo_lots a WHERE a.deleted = 0 "
                       "AND NOT EXISTS (SELECT 1 FROM ammo_changes c WHERE c.lot_id = a.id)"),
    };
    return statements;
}

void migrateStep(Connection& connection, int from)
{
    using Step = void (*)(Connection&);
    static const Step steps[] = {step1, step2, step3, step4,  step5,  step6,  step7,
                                 step8, step9, step10, step11, step12, step13};
    // Must come before the lookup, since version 1 sits at index 0 and version 0 would read before
    // the array. A new step needs an entry in the array and a higher bound here, along with a
    // higher schemaVersion.
    if (from < 1 || from > 13)
        throw StateError(("No migration from schema version " + QString::number(from)).toStdString());
    steps[from - 1](connection);
}

// A file at version 12 runs step 12 and commits as 13, then runs step 13 and commits as 14. With
// from equal to schemaVersion or above, the loop does nothing.
void upgradeSchema(Connection& connection, int from)
{
    for (int version = from; version < AppDatabase::schemaVersion; ++version) {
        inTransaction(connection, [&] {
            migrateStep(connection, version);
            // The indexes are made once, after the last step has put its columns and tables in
            // place, and in the same transaction, so a failure here also undoes that step.
            if (version + 1 == AppDatabase::schemaVersion)
                AppDatabase::createIndexes(connection);
            connection.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version + 1) + u';');
        });
    }
}

} // namespace data
