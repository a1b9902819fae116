/*
 * Checks that database files of older schema versions upgrade to version 14 without losing what
 * they hold. A test builds a file from the old version's statements, adds seed rows in raw SQL,
 * and opens it once through the application's database, which runs the upgrade. It then compares
 * the schema with the declared tables and queries what became of the seed rows. The full schema
 * check adds a row of its own to every table, with a key starting with "new-", so many later
 * queries filter those keys out. Other tests cover a repeated opening, upgrades that stopped half
 * way and step numbers out of range.
 */
#include "app/data/app_database.h"
#include "app/data/database_error.h"
#include "app/data/schema_migrations.h"
#include "app/data/schema_queries.h"
#include "app/data/table_writes.h"
#include "app/util/errors.h"
#include "data/legacy_schema.h"
#include "support/full_row.h"
#include "support/test_app_database.h"

#include <gtest/gtest.h>

#include <map>

using namespace data;

// Compares lists of texts (or single texts) as lines, so a failure shows them readably.
#define EXPECT_LINES(actual, expected)                                                                      \
    EXPECT_EQ(QStringList(actual).join(u'\n').toStdString(), QStringList(expected).join(u'\n').toStdString())

namespace {

// The single quotes belong to the value, so a seed statement writes $T bare where an SQL text
// literal is needed.
const char* const stamp = "'2024-01-02T03:04:05.000Z'";

QString withStamp(const char* sql)
{
    return QString::fromUtf8(sql).replace(QStringLiteral("$T"), QString::fromLatin1(stamp));
}

// A file of the given version made from that version's statements, holding the seed rows.
void buildFile(const TestAppDatabase& file, int version, const std::vector<const char*>& seed)
{
    // The schema has to exist before the seed rows go in, and seed statements run in the given
    // order. They may also change the schema, which some tests use to build a file in an unusual
    // state.
    file.raw([version, seed](Connection& c) {
        for (const QString& statement : legacy::statementsOfVersion(version))
            c.exec(statement);
        for (const char* statement : seed)
            c.exec(withStamp(statement));
        return 0;
    });
}

// Each result row as its values joined by "|", NULL shown as "NULL".
QStringList rowsOn(Connection& c, const QString& sql)
{
    // A query with one column gives the bare values without any "|", so the result can serve
    // directly as a list of table or column names.
    Statement s = c.prepare(sql);
    QStringList rows;
    while (s.step()) {
        QStringList values;
        for (int i = 0; i < s.columnCount(); ++i)
            values.append(s.isNull(i) ? QStringLiteral("NULL") : s.text(i));
        rows.append(values.join(u'|'));
    }
    return rows;
}

QStringList rowsOf(const TestAppDatabase& file, const QString& sql)
{
    return file.raw([sql](Connection& c) { return rowsOn(c, sql); });
}

QStringList columnsOf(const TestAppDatabase& file, const char* table)
{
    // The names come in the order the columns stand in the table, which lets tests check positions
    // as well as presence.
    return rowsOf(file, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString::fromLatin1(table)));
}

// The whole file as text: version, schema and every row of every table, read in one opening of
// the file (each opening derives the key anew).
QStringList dumpOf(const TestAppDatabase& file)
{
    return file.raw([](Connection& c) {
        QStringList dump = rowsOn(c, QStringLiteral("PRAGMA user_version"));
        dump += rowsOn(c, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
        // The table name is selected as the first value, so each dumped row tells where it
        // belongs. Ordering by rowid keeps the lines comparable between two dumps; an empty table
        // adds no line here but still shows through its sqlite_master entry.
        for (const QString& table : rowsOn(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
            dump += rowsOn(c, QStringLiteral("SELECT '%1', * FROM \"%1\" ORDER BY rowid").arg(table));
        return dump;
    });
}

// Every table has exactly its declared columns with their types, nullability and defaults, the
// five indexes exist, every stored row reads, and a full row of every table goes in and comes
// back unchanged, as in a new file.
void expectCurrentSchema(const TestAppDatabase& file)
{
    EXPECT_LINES(rowsOf(file, QStringLiteral("PRAGMA user_version")), QStringList({"14"}));
    // The filter drops the indexes SQLite makes by itself for key constraints, whose names start
    // with "sqlite_".
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                                          "'sqlite_%' ORDER BY name")),
              QStringList({"ammo_changes_lot", "cleaning_logs_item", "documents_item", "photos_item", "round_logs_item"}));
    // Read in one opening of the file: each opening derives the key anew.
    const std::map<QString, QStringList> storedColumns = file.raw([](Connection& c) {
        std::map<QString, QStringList> columns;
        for (const TableDeclaration* table : AppDatabase::allTables())
            columns[table->sqlName()] = rowsOn(c, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM "
                                                                 "pragma_table_info('%1')")
                                                      .arg(table->sqlName()));
        return columns;
    });
    for (const TableDeclaration* table : AppDatabase::allTables()) {
        QStringList stored = storedColumns.at(table->sqlName());
        QStringList declared;
        for (const Column& column : table->columns()) {
            const bool text = column.kind == ColumnKind::Text || column.kind == ColumnKind::DateTime;
            QString dflt = QStringLiteral("NULL");
            // SQLite reports a default as its SQL source, so an empty text appears as two quotes.
            // Text defaults are expected to be empty and bool defaults to be 0, whatever the
            // declaration holds; integer defaults are compared by their number.
            if (column.defaultValue)
                dflt = column.defaultValue->isText() ? QStringLiteral("''")
                                                     : QString::number(column.defaultValue->isBool() ? 0 : *column.defaultValue->integer());
            declared.append(QStringLiteral("%1|%2|%3|%4").arg(column.sqlName, text ? u"TEXT" : u"INTEGER",
                                                                  column.nullable ? u"0" : u"1", dflt));
        }
        // An upgraded file has its later columns at the end of the table, where ALTER TABLE puts
        // them, while the declaration may list them elsewhere. Sorting both sides leaves order out
        // of this check; single tests look at positions.
        declared.sort();
        stored.sort();
        EXPECT_LINES(stored, declared) << table->sqlName().toStdString();
    }
    auto db = file.open();
    for (const TableDeclaration* table : AppDatabase::allTables()) {
        // These rows stay in the file after the check. A test that counts or lists rows afterwards
        // has to exclude the "new-" keys or select by its own ids.
        const Row row = fullRow(*table, QStringLiteral("new-") + table->sqlName());
        const auto back = await(db->run([row, table](Connection& c) {
            // The result is dropped on purpose: reading all stored rows is the check, since a row
            // that can't be read fails here. It comes before the upsert so that it meets the
            // upgraded rows alone.
            selectRows(c, *table);
            upsertRow(c, row, EmptyFields::WriteNull);
            // The primary key is declared by its SQL name, while a Row is addressed by its own key
            // form, so keyOfSqlName translates before the value is looked up.
            return selectRows(c, *table, QStringLiteral("WHERE \"%1\" = ?").arg(table->primaryKey()),
                              {row.value(keyOfSqlName(table->primaryKey()))});
        }));
        ASSERT_EQ(back.size(), 1u) << table->sqlName().toStdString();
        EXPECT_EQ(back[0], row) << table->sqlName().toStdString();
    }
}

TEST(SchemaMigrations, version1File_upgradesItsOpticsTypesArcheryAndLots)
{
    // The seeds pair each rule with its edge case: an optic sharing its id with an accessory, a
    // blank and deleted optic, types with stray spaces, a type that merely begins with AOW, and
    // lots that are stocked, deleted and empty.
    TestAppDatabase file;
    buildFile(file, 1,
              {"INSERT INTO accessories (id, created_at, updated_at, name) VALUES ('acc-1', $T, $T, 'Sling')",
               "INSERT INTO optics (id, created_at, updated_at, make, model, serial_number) VALUES ('acc-1', $T, $T, ' Leupold ', 'VX-3 ', 'L1')",
               "INSERT INTO optics (id, created_at, updated_at, deleted, make, model) VALUES ('o2', $T, $T, 1, ' ', '')",
               "INSERT INTO photos (id, created_at, updated_at, item_type, item_id, file_name) VALUES ('p-optic', $T, $T, 'optic', 'acc-1', 'p-optic.jpg')",
               "INSERT INTO photos (id, created_at, updated_at, item_type, item_id, file_name) VALUES ('p-acc', $T, $T, 'accessory', 'acc-1', 'p-acc.jpg')",
               "INSERT INTO firearms (id, created_at, updated_at, firearm_type) VALUES ('aow-1', $T, $T, '  AOW ')",
               "INSERT INTO firearms (id, created_at, updated_at, firearm_type) VALUES ('aow-2', $T, $T, 'Any Other Weapon')",
               "INSERT INTO firearms (id, created_at, updated_at, firearm_type) VALUES ('aow-3', $T, $T, 'AOW pistol')",
               "INSERT INTO firearms (id, created_at, updated_at, make, firearm_type, caliber, round_count, last_cleaned_date) "
               "VALUES ('xbow', $T, $T, 'Barnett', 'Crossbow', '', 120, '2023-04-05T10:00:00.000Z')",
               "INSERT INTO photos (id, created_at, updated_at, item_type, item_id, file_name) VALUES ('p-xbow', $T, $T, 'firearm', 'xbow', 'p-xbow.jpg')",
               "INSERT INTO ammo_lots (id, created_at, updated_at, quantity) VALUES ('l-40', $T, '2024-02-03T04:05:06.000Z', 40)",
               "INSERT INTO ammo_lots (id, created_at, updated_at, deleted, quantity) VALUES ('l-gone', $T, $T, 1, 10)",
               "INSERT INTO ammo_lots (id, created_at, updated_at, quantity) VALUES ('l-0', $T, $T, 0)"});
    file.openOnce();
    expectCurrentSchema(file);

    // Optics become accessories of category Optic. The id acc-1 is taken by the sling, so that
    // optic moves to optic-acc-1, while o2 keeps its id. The name joins the trimmed make and
    // model, "Leupold VX-3", and falls back to "Optic" when both are blank; the make and model
    // columns keep their spaces, and o2 stays deleted.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, name, category, make, model, serial_number, deleted, quantity "
                                          "FROM accessories WHERE id NOT LIKE 'new-%' ORDER BY id")),
              QStringList({"acc-1|Sling|NULL|NULL|NULL|NULL|0|1", "o2|Optic|Optic| ||NULL|1|1",
                           "optic-acc-1|Leupold VX-3|Optic| Leupold |VX-3 |L1|0|1"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT COUNT(*) FROM optics WHERE id NOT LIKE 'new-%'")), QStringList({"0"}));
    // Photos follow their item. The optic's photo takes both the new type and the new id
    // optic-acc-1, while the sling's photo, which had the same item_id, must not be dragged along.
    // The crossbow's photo changes type alone.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, item_type, item_id, in_report FROM photos WHERE id LIKE 'p-%' ORDER BY id")),
              QStringList({"p-acc|accessory|acc-1|0", "p-optic|accessory|optic-acc-1|0", "p-xbow|bow|xbow|0"}));
    // The type is matched whole after trimming, so "  AOW " becomes Other and "AOW pistol" stays.
    // The crossbow is missing from this list because it has left the table for bows.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, firearm_type FROM firearms WHERE id NOT LIKE 'new-%' ORDER BY id")),
              QStringList({"aow-1|Other", "aow-2|Other", "aow-3|AOW pistol"}));
    // Round count and last cleaning date are carried over as lines in the notes, the date cut to
    // its day. The empty caliber adds no line.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, make, bow_type, notes FROM bows WHERE id NOT LIKE 'new-%'")),
              QStringList({"xbow|Barnett|Crossbow|Round count: 120\nLast cleaned: 2023-04-05"}));
    // Each lot that isn't deleted gets one starting entry, even at quantity 0, and l-gone gets
    // none. Both times come from the lot's updated_at, which is why l-40 was seeded with a later
    // one than its created_at.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, lot_id, created_at, changed_at, delta, quantity_after, reason, deleted "
                                          "FROM ammo_changes WHERE id NOT LIKE 'new-%' ORDER BY id")),
              QStringList({"start-l-0|l-0|2024-01-02T03:04:05.000Z|2024-01-02T03:04:05.000Z|0|0|Starting count|0",
                           "start-l-40|l-40|2024-02-03T04:05:06.000Z|2024-02-03T04:05:06.000Z|40|40|Starting count|0"}));
    // Columns stand in the order they came into the table.
    const QStringList firearmColumns = columnsOf(file, "firearms");
    // Positions count from 0, so these are the 18th and 19th columns. The list from 77 on must
    // hold exactly the seven nfa columns, which makes 84 columns in all.
    EXPECT_EQ(firearmColumns.mid(17, 2), QStringList({"manufacture_year", "cleaning_interval_days"}));
    EXPECT_EQ(firearmColumns.mid(77), QStringList({"nfa_form_type", "nfa_filing_method", "nfa_owner_name",
                                                   "nfa_submitted_date", "nfa_approved_date", "nfa_status", "nfa_notes"}));
    EXPECT_LINES(columnsOf(file, "photos").last(), QStringLiteral("in_report"));
}

TEST(SchemaMigrations, version5File_whoseDocumentsHaveInReport_upgrades)
{
    // Documents in a version 5 file already have in_report. SQLite refuses to add a column under a
    // name the table has, so an upgrade that added it regardless would fail on this file.
    TestAppDatabase file;
    buildFile(file, 5,
              {"INSERT INTO firearms (id, created_at, updated_at, firearm_type, notes, source_ffl_name, archived) "
               "VALUES ('bow-1', $T, $T, ' Archery ', 'Hunting bow', 'Range FFL', 1)",
               "INSERT INTO documents (id, created_at, updated_at, item_type, item_id, file_name, label, in_report) "
               "VALUES ('d-1', $T, $T, 'firearm', 'bow-1', 'd-1.pdf', 'Receipt', 1)",
               "INSERT INTO cleaning_logs (id, created_at, updated_at, item_type, item_id, cleaned_at) "
               "VALUES ('c-1', $T, $T, 'firearm', 'bow-1', $T)",
               "INSERT INTO suppressors (id, created_at, updated_at, make, suppressor_type) VALUES ('s-1', $T, $T, 'SilencerCo', 'Rifle')"});
    file.openOnce();
    expectCurrentSchema(file);
    // Archery, trimmed, also moves a firearm to bows but leaves bow_type NULL, unlike Crossbow.
    // The existing note stays first and the FFL name is appended on a new line, besides being kept
    // in its own column.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, archived, source_ffl_name, bow_type, notes FROM bows WHERE id = 'bow-1'")),
              QStringList({"bow-1|1|Range FFL|NULL|Hunting bow\nSource FFL name: Range FFL"}));
    // The bow keeps the firearm's id, so linked documents and cleaning logs change their item_type
    // and nothing else; the in_report value of 1 has to survive.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT item_type, item_id, in_report, label FROM documents WHERE id = 'd-1'")),
              QStringList({"bow|bow-1|1|Receipt"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT item_type FROM cleaning_logs WHERE id = 'c-1'")), QStringList({"bow"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT COUNT(*) FROM firearms WHERE id = 'bow-1'")), QStringList({"0"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT make, suppressor_type, trust_id FROM suppressors WHERE id = 's-1'")),
              QStringList({"SilencerCo|Rifle|NULL"}));
}

TEST(SchemaMigrations, version7File_gainsEstateColumnsAfterTheBowsOwnAndQuantitiesOfOne)
{
    TestAppDatabase file;
    buildFile(file, 7,
              {"INSERT INTO bows (id, created_at, updated_at, make, draw_weight) VALUES ('b-1', $T, $T, 'Hoyt', '50-60')",
               "INSERT INTO accessories (id, created_at, updated_at, name) VALUES ('a-1', $T, $T, 'Case')",
               "INSERT INTO ammo_lots (id, created_at, updated_at, quantity, lot_type) VALUES ('l-1', $T, $T, 12, 'Arrows')",
               "INSERT INTO app_settings (key, value, updated_at) VALUES ('home_layout', '[{\"id\":\"f\",\"kind\":\"firearm\"}]', $T)"});
    file.openOnce();
    expectCurrentSchema(file);
    // The bow's own columns end with notes at position 59, counted from 0, and the five heir
    // columns follow from 60 to 64. A column slipped in earlier would shift them all.
    const QStringList bowColumns = columnsOf(file, "bows");
    EXPECT_EQ(bowColumns.at(59), QStringLiteral("notes"));
    EXPECT_EQ(bowColumns.mid(60, 5),
              QStringList({"heir_name", "heir_relationship", "heir_contact", "alternate_heir", "transfer_notes"}));
    EXPECT_EQ(bowColumns.last(), QStringLiteral("atf_notified_date"));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT make, draw_weight, heir_name FROM bows WHERE id = 'b-1'")),
              QStringList({"Hoyt|50-60|NULL"}));
    // The accessory was stored before it had a quantity, so the 1 comes from the upgrade.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT quantity, linked_item_id FROM accessories WHERE id = 'a-1'")),
              QStringList({"1|NULL"}));
    // Joining the history to its lot checks two results at once: a starting entry with the full 12
    // as delta, and a favorite flag of 0 on the old lot.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT lot_id, delta, favorite FROM ammo_changes JOIN ammo_lots ON "
                                          "ammo_lots.id = lot_id WHERE lot_id = 'l-1'")),
              QStringList({"l-1|12|0"}));
    // The stored layout must come through character for character with its old updated_at, so no
    // step may rewrite this setting.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT value, updated_at FROM app_settings WHERE key = 'home_layout'")),
              QStringList({"[{\"id\":\"f\",\"kind\":\"firearm\"}]|2024-01-02T03:04:05.000Z"}));
}

TEST(SchemaMigrations, version12File_gainsVelocityNfaColumnsAndRoundLogs)
{
    TestAppDatabase file;
    buildFile(file, 12,
              {"INSERT INTO ammo_lots (id, created_at, updated_at, quantity, favorite) VALUES ('l-1', $T, $T, 5, 1)",
               "INSERT INTO firearms (id, created_at, updated_at, registered_to, trust_id) VALUES ('f-1', $T, $T, 'Trust', 't-1')",
               "INSERT INTO trusts (id, created_at, updated_at, name) VALUES ('t-1', $T, $T, 'Family trust')"});
    file.openOnce();
    expectCurrentSchema(file);
    // Taking everything from position 59 on also proves that nothing follows these three columns,
    // 62 in all.
    EXPECT_LINES(columnsOf(file, "ammo_lots").mid(59), QStringList({"muzzle_velocity", "muzzle_velocity_unit", "casing_type"}));
    EXPECT_LINES(columnsOf(file, "suppressors").last(), QStringLiteral("nfa_notes"));
    EXPECT_LINES(columnsOf(file, "firearms").last(), QStringLiteral("nfa_notes"));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT quantity, favorite, muzzle_velocity FROM ammo_lots WHERE id = 'l-1'")),
              QStringList({"5|1|NULL"}));
    // Values that were there before stay as they are, and the new nfa_status starts as NULL rather
    // than being derived from the trust link.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT registered_to, trust_id, nfa_status FROM firearms WHERE id = 'f-1'")),
              QStringList({"Trust|t-1|NULL"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT name FROM trusts WHERE id = 't-1'")), QStringList({"Family trust"}));
}

TEST(SchemaMigrations, version13File_runsOnlyTheLastStep)
{
    TestAppDatabase file;
    buildFile(file, 13,
              {"INSERT INTO firearms (id, created_at, updated_at, firearm_type) VALUES ('f-1', $T, $T, 'AOW')",
               "INSERT INTO ammo_lots (id, created_at, updated_at, quantity) VALUES ('l-1', $T, $T, 9)"});
    file.openOnce();
    expectCurrentSchema(file);
    // Steps before 13 would have rewritten the type and seeded a history row.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT firearm_type FROM firearms WHERE id = 'f-1'")), QStringList({"AOW"}));
    // Counting by lot_id leaves out the history row that expectCurrentSchema has just added.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT COUNT(*) FROM ammo_changes WHERE lot_id = 'l-1'")), QStringList({"0"}));
}

TEST(SchemaMigrations, secondOpen_changesNothing)
{
    // Starting at different versions runs different sets of steps. From 1 and 5 the crossbow moves
    // to bows and the lot gets a starting entry, so a step run twice could add rows or change
    // notes, and the dump would show it.
    for (const int version : {1, 5, 7, 12, 13}) {
        TestAppDatabase file;
        buildFile(file, version,
                  {"INSERT INTO firearms (id, created_at, updated_at, firearm_type) VALUES ('x', $T, $T, 'Crossbow')",
                   "INSERT INTO ammo_lots (id, created_at, updated_at, quantity) VALUES ('l', $T, $T, 3)"});
        file.openOnce();
        // The dump is taken after the upgrade, not before it, so the comparison covers the second
        // opening alone.
        const QStringList first = dumpOf(file);
        file.openOnce();
        EXPECT_LINES(dumpOf(file), first) << "version " << version;
    }
}

TEST(SchemaMigrations, interruptedUpgrade_keepsFinishedStepsAndCompletesOnTheNextOpen)
{
    TestAppDatabase file;
    // A view in the place of the history table makes the step to version 8 fail when it seeds
    // the starting counts.
    buildFile(file, 5,
              {"INSERT INTO firearms (id, created_at, updated_at, firearm_type) VALUES ('x', $T, $T, 'Crossbow')",
               "INSERT INTO ammo_lots (id, created_at, updated_at, quantity) VALUES ('l', $T, $T, 3)",
               "CREATE VIEW ammo_changes AS SELECT 'v' AS id, 'l' AS lot_id WHERE 0"});
    // The view offers id and lot_id and has no rows, so reading it works, but SQLite refuses an
    // INSERT into a view. The error must reach the caller of the opening instead of being
    // swallowed.
    EXPECT_THROW(file.openOnce(), DatabaseError);
    // The steps to 6 and 7 are finished and recorded, so the crossbow is already in bows. The
    // failed step leaves no trace in the version: lot_type, which a version 7 file has, is there,
    // and heir_name from a later step is not.
    EXPECT_LINES(rowsOf(file, QStringLiteral("PRAGMA user_version")), QStringList({"7"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, bow_type FROM bows")), QStringList({"x|Crossbow"}));
    EXPECT_FALSE(columnsOf(file, "ammo_lots").contains(QStringLiteral("heir_name")));
    EXPECT_TRUE(columnsOf(file, "ammo_lots").contains(QStringLiteral("lot_type")));

    // With the view gone the name is free for the real table, and the next opening goes on from
    // version 7.
    file.raw([](Connection& c) { c.exec(QStringLiteral("DROP VIEW ammo_changes")); return 0; });
    file.openOnce();
    expectCurrentSchema(file);
    // The lot has a single starting entry with its quantity of 3, so the failed attempt left
    // nothing that the second one doubled. The same holds for the bow below.
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id, delta FROM ammo_changes WHERE lot_id = 'l'")),
              QStringList({"start-l|3"}));
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT id FROM bows WHERE id = 'x'")), QStringList({"x"}));
}

TEST(SchemaMigrations, fileLeftHalfWayThroughAnUnguardedStep_completes)
{
    // The file still says version 1 although some columns of a later version are in place, as
    // after a stop between two ALTER TABLE statements. The upgrade has to add just the missing
    // ones, and the stored 1911 shows that the existing column was kept, not made anew.
    TestAppDatabase file;
    buildFile(file, 1,
              {"ALTER TABLE firearms ADD COLUMN \"manufacture_year\" INTEGER NULL",
               "ALTER TABLE firearms ADD COLUMN \"cleaning_interval_days\" INTEGER NULL",
               "ALTER TABLE suppressors ADD COLUMN \"manufacture_year\" INTEGER NULL",
               "INSERT INTO firearms (id, created_at, updated_at, manufacture_year) VALUES ('f', $T, $T, 1911)"});
    file.openOnce();
    expectCurrentSchema(file);
    EXPECT_LINES(rowsOf(file, QStringLiteral("SELECT manufacture_year FROM firearms WHERE id = 'f'")), QStringList({"1911"}));
}

TEST(SchemaMigrations, stepOutsideOneToThirteen_failsWithStateError)
{
    TestAppDatabase file;
    // Steps start from versions 1 to 13, so 0 and 14 are the nearest values outside the range, and
    // 14 is the current version, from which no step leads on.
    for (const int from : {0, 14, -1}) {
        try {
            file.raw([from](Connection& c) { migrateStep(c, from); return 0; });
            // Reached when migrateStep returns normally. FAIL ends the test at once, so the
            // remaining numbers aren't tried; an exception of an unrelated type passes the catch
            // below and fails the test too.
            FAIL() << "no failure for " << from;
        } catch (const StateError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("No migration from schema version %1").arg(from));
        }
    }
}

} // namespace
