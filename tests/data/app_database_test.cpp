/*
 * Checks what opening a collection file does to its schema, version and bytes, and that rows of
 * each table survive a write and a read. The schema tests prepare a file through raw(), which
 * works on it without the program's own open, then call openOnce() and look at the file through
 * raw() again. The row tests keep the opened database and run their statements on it with await().
 * Expected schemas are compared as the exact SQL text that SQLite stores, in creation order, so a
 * change in wording or order counts as a difference.
 */
#include "app/data/app_database.h"
#include "app/data/database_error.h"
#include "app/data/schema_queries.h"
#include "app/data/table_writes.h"
#include "support/full_row.h"
#include "support/test_app_database.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <iterator>
#include <map>
#include <ostream>
#include <utility>

using namespace data;

namespace {

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
    bool operator==(const SchemaEntry&) const = default;
};

// GoogleTest finds this overload by the argument's type and uses it to print entries when a schema
// comparison fails, so it must stay in the same namespace as SchemaEntry.
void PrintTo(const SchemaEntry& e, std::ostream* out)
{
    *out << e.type.toStdString() << " " << e.name.toStdString() << ": " << e.sql.toStdString();
}

std::vector<SchemaEntry> schemaOf(Connection& c)
{
    // Ordering by rowid gives the order of creation. The names left out are those SQLite reserves
    // for itself, such as the automatic indexes behind primary keys, which have no SQL text of
    // their own.
    Statement s = c.prepare(QStringLiteral(
        "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    std::vector<SchemaEntry> entries;
    while (s.step())
        entries.push_back({s.text(0), s.text(1), s.text(2)});
    return entries;
}

int versionOf(const TestAppDatabase& file)
{
    return file.raw([](Connection& c) { return storedUserVersion(c); });
}

// These serve both to build a version-14 file and as the expected text of a new file's indexes, so
// their wording and order must match what the program creates.
const QStringList indexStatements = {
    "CREATE INDEX photos_item ON photos (item_type, item_id)",
    "CREATE INDEX cleaning_logs_item ON cleaning_logs (item_type, item_id)",
    "CREATE INDEX documents_item ON documents (item_type, item_id)",
    "CREATE INDEX round_logs_item ON round_logs (item_type, item_id, used_on)",
    "CREATE INDEX ammo_changes_lot ON ammo_changes (lot_id, changed_at)",
};

// The partial indexes of the active items that earlier builds of the program added to every file.
const QStringList earlierActiveItemIndexes = {
    "CREATE INDEX firearms_active ON firearms (firearm_type, caliber, deleted, archived) WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0",
    "CREATE INDEX suppressors_active ON suppressors (caliber, deleted, archived) WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0",
    "CREATE INDEX bows_active ON bows (bow_type, deleted, archived) WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0",
    "CREATE INDEX accessories_active ON accessories (category, deleted, archived) WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0",
    "CREATE INDEX ammo_lots_active ON ammo_lots (caliber, deleted, archived) WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0",
};

// A version-14 file as its format defines it: the thirteen tables, the five indexes and a few
// items, made without the program's own open.
void buildVersion14File(const TestAppDatabase& file)
{
    file.raw([](Connection& c) {
        for (const TableDeclaration* table : AppDatabase::allTables())
            c.exec(table->createTableSql());
        for (const QString& index : indexStatements)
            c.exec(index);
        // One firearm is active and one archived, so the partial indexes that a test adds later
        // cover the first and pass over the second. The version is set last, once the tables,
        // indexes and rows are in place.
        c.exec(QStringLiteral(
            "INSERT INTO firearms (id, created_at, updated_at, firearm_type, caliber, archived) VALUES "
            "('f-1', '2024-01-02', '2024-01-02', 'Rifle', '.308', 0), ('f-2', '2024-01-02', '2024-01-02', 'Pistol', '9mm', 1);"
            "INSERT INTO ammo_lots (id, created_at, updated_at, caliber, quantity) VALUES ('l-1', '2024-01-02', '2024-01-02', '9mm', 50);"
            "PRAGMA user_version = 14;"));
        return 0;
    });
}

// A file that cannot be opened gives an empty array, so a caller must check that its first reading
// is not empty; otherwise two failed readings would compare as equal.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored rows of every item table, each as its values joined by "|".
QStringList itemRowsOf(Connection& c)
{
    QStringList rows;
    for (const TableDeclaration* table : AppDatabase::itemTables()) {
        Statement s = c.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(table->sqlName())));
        while (s.step()) {
            // The table's name leads each row, so equal values in two different tables still give
            // different lines.
            QStringList values{table->sqlName()};
            for (int i = 0; i < s.columnCount(); ++i)
                values.append(s.text(i));
            rows.append(values.join(u'|'));
        }
    }
    return rows;
}

TEST(AppDatabase, newFile_isCreatedAtVersion14WithThirteenTablesAndFiveIndexes)
{
    TestAppDatabase file;
    file.openOnce();
    EXPECT_EQ(versionOf(file), 14);
    const auto schema = file.raw([](Connection& c) { return schemaOf(c); });
    QStringList tables;
    QStringList indexes;
    for (const SchemaEntry& entry : schema) {
        if (entry.type == u"table") {
            tables.append(entry.name);
            const auto& all = AppDatabase::allTables();
            const auto found = std::find_if(all.begin(), all.end(), [&](const auto* t) { return t->sqlName() == entry.name; });
            ASSERT_NE(found, all.end());
            // SQLite stores a table's statement without IF NOT EXISTS, so that part is taken out
            // of the declaration before the texts are compared.
            EXPECT_EQ(entry.sql, (*found)->createTableSql().replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "),
                                                                   QStringLiteral("CREATE TABLE ")));
        } else if (entry.type == u"index") {
            indexes.append(entry.sql);
        }
    }
    // The order matters as well as the names, since it is the order in which the tables were
    // created.
    EXPECT_EQ(tables, QStringList({"firearms", "suppressors", "optics", "ammo_lots", "accessories", "photos",
                                   "cleaning_logs", "documents", "app_settings", "bows", "ammo_changes", "trusts",
                                   "round_logs"}));
    EXPECT_EQ(indexes, indexStatements);
}

// Opening a current file runs neither the create nor the upgrade: not a byte of it changes, not
// even an index it lacks is made again.
TEST(AppDatabase, fileAtVersion14_isLeftAsItIs)
{
    const struct {
        const char* name;
        const char* change;
    } cases[] = {{"with its five indexes", nullptr}, {"without one of them", "DROP INDEX photos_item"}};
    // The index is dropped before the first reading of the bytes, so its absence is part of the
    // state that the open must preserve.
    for (const auto& c : cases) {
        TestAppDatabase file;
        buildVersion14File(file);
        if (c.change)
            file.raw([&](Connection& connection) { connection.exec(QString::fromUtf8(c.change)); return 0; });
        const QByteArray before = bytesOf(file.file);
        ASSERT_FALSE(before.isEmpty());
        file.openOnce();
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole file twice.
        EXPECT_TRUE(bytesOf(file.file) == before) << c.name;
    }
}

// A file in which an earlier build left its partial indexes of the active items loses them at
// the first open, and with them nothing else; later opens leave it as it is.
TEST(AppDatabase, fileHoldingTheEarlierActiveItemIndexes_losesThemOnce)
{
    TestAppDatabase file;
    buildVersion14File(file);
    const auto [schemaBefore, rowsBefore] = file.raw([](Connection& c) {
        for (const QString& index : earlierActiveItemIndexes)
            c.exec(index);
        return std::pair(schemaOf(c), itemRowsOf(c));
    });
    // Thirteen tables, five regular indexes and five earlier ones make 23 entries. Without this
    // check the test could pass on a file that never held the earlier indexes.
    ASSERT_EQ(schemaBefore.size(), size_t(13 + 5 + 5));
    file.openOnce();
    const auto [schemaAfter, rowsAfter] = file.raw([](Connection& c) { return std::pair(schemaOf(c), itemRowsOf(c)); });
    std::vector<SchemaEntry> expected;
    // What should remain is the old schema less the names ending in "_active": 18 entries, in
    // their former order and with the same text.
    std::copy_if(schemaBefore.begin(), schemaBefore.end(), std::back_inserter(expected),
                 [](const SchemaEntry& e) { return !e.name.endsWith(u"_active"); });
    EXPECT_EQ(schemaAfter, expected);
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_EQ(versionOf(file), 14);

    // The first open had indexes to remove and so changed the file; only from here on must an open
    // leave every byte alone.
    const QByteArray once = bytesOf(file.file);
    file.openOnce();
    EXPECT_TRUE(bytesOf(file.file) == once);
}

TEST(AppDatabase, fileOfALaterRelease_keepsItsVersionAndGetsItsIndexes)
{
    TestAppDatabase file;
    file.openOnce();
    file.raw([](Connection& c) {
        // The missing index shows whether the open adds indexes to a file with a higher version.
        // This differs from a version-14 file, where a missing index stays missing.
        c.exec(QStringLiteral("DROP INDEX round_logs_item; PRAGMA user_version = 15;"));
        return 0;
    });
    file.openOnce();
    EXPECT_EQ(versionOf(file), 15);
    const auto schema = file.raw([](Connection& c) { return schemaOf(c); });
    EXPECT_TRUE(std::any_of(schema.begin(), schema.end(), [](const SchemaEntry& e) { return e.name == u"round_logs_item"; }));
}

TEST(AppDatabase, wrongKey_failsTheFirstStatement)
{
    TestAppDatabase file;
    file.openOnce();
    // The newly generated key is not the one the file was made with. The database is constructed
    // outside EXPECT_THROW, so the error must come from running the statement and not from the
    // construction.
    auto db = std::make_unique<AppDatabase>(openEncryptedExecutor(file.file, security::DatabaseKeyManager::generateHexKey()));
    EXPECT_THROW(await(db->run([](Connection& c) { c.prepare(QStringLiteral("SELECT 1")).run(); })), DatabaseError);
}

TEST(AppDatabase, tableExists_countsOnlyTables)
{
    TestAppDatabase file;
    file.openOnce();
    file.raw([](Connection& c) {
        // Views and indexes are listed in sqlite_master beside the tables, so a lookup by name
        // alone would wrongly find both this view and photos_item.
        c.exec(QStringLiteral("CREATE VIEW live_firearms AS SELECT * FROM firearms WHERE deleted = 0"));
        EXPECT_TRUE(tableExists(c, QStringLiteral("firearms")));
        EXPECT_FALSE(tableExists(c, QStringLiteral("photos_item")));
        EXPECT_FALSE(tableExists(c, QStringLiteral("live_firearms")));
        // SQLite itself ignores case in table names, but this lookup does not: the name must be
        // spelled exactly as stored.
        EXPECT_FALSE(tableExists(c, QStringLiteral("Firearms")));
        return 0;
    });
}

TEST(AppDatabase, columnExists_matchesExactlyAndBindsTheTableName)
{
    TestAppDatabase file;
    file.openOnce();
    file.raw([](Connection& c) {
        EXPECT_TRUE(columnExists(c, QStringLiteral("ammo_lots"), QStringLiteral("favorite")));
        EXPECT_FALSE(columnExists(c, QStringLiteral("ammo_lots"), QStringLiteral("Favorite")));
        // The name holds a quote and a second statement. Bound as a value it is merely the name of
        // no table, so the answer is false, and the next check shows that firearms is still there.
        EXPECT_FALSE(columnExists(c, QStringLiteral("ammo_lots\"); DROP TABLE firearms; --"), QStringLiteral("id")));
        EXPECT_TRUE(tableExists(c, QStringLiteral("firearms")));
        return 0;
    });
}

TEST(AppDatabase, everyTable_roundTripsAFullRow)
{
    // This zone's offset from UTC includes a half hour, so local times whose offset lost its
    // minutes would not come back equal.
    TimeZoneGuard zone("America/St_Johns");
    TestAppDatabase file;
    auto db = file.open();
    for (const TableDeclaration* table : AppDatabase::allTables()) {
        const Row row = fullRow(*table, QStringLiteral("full-") + table->sqlName());
        const auto back = await(db->run([row, table](Connection& c) {
            insertRow(c, row);
            return selectRows(c, *table);
        }));
        // Exactly one row also shows that a newly created file starts with no rows in any of its
        // tables, app_settings included.
        ASSERT_EQ(back.size(), 1u) << table->sqlName().toStdString();
        EXPECT_EQ(back[0], row) << table->sqlName().toStdString();
    }
}

TEST(AppDatabase, everyTable_roundTripsARowOfOnlyTheRequiredColumns)
{
    TestAppDatabase file;
    auto db = file.open();
    for (const TableDeclaration* table : AppDatabase::allTables()) {
        InsertRecord record(*table);
        for (const Column& column : table->columns()) {
            // Columns that may be left out stay unset, so that their defaults are put to the test
            // below.
            if (!column.isRequiredOnInsert())
                continue;
            switch (column.kind) {
            // The value is made from the column's key, so two text columns swapped on the way in
            // or out would be noticed.
            case ColumnKind::Text: record.set(column.key, column.key + QStringLiteral("-v")); break;
            case ColumnKind::Integer: record.set(column.key, qint64(-3)); break;
            case ColumnKind::Boolean: record.set(column.key, true); break;
            case ColumnKind::DateTime: record.set(column.key, DateTimeValue::utc(86400000000LL)); break;
            }
        }
        const auto back = await(db->run([record, table](Connection& c) {
            insertRecord(c, record);
            return selectRows(c, *table);
        }));
        ASSERT_EQ(back.size(), 1u) << table->sqlName().toStdString();
        for (const Column& column : table->columns()) {
            // A given column must come back as it was set. One left out must show its declared
            // default, or null where it declares none.
            const Value expected = record.isGiven(column.key) ? record.value(column.key)
                                                              : column.defaultValue.value_or(Value());
            EXPECT_EQ(back[0].value(column.key), expected) << table->sqlName().toStdString() << " " << column.key.toStdString();
        }
    }
}

TEST(AppDatabase, rowsInsertedWithoutDefaultedColumns_takeTheFileDefaults)
{
    TestAppDatabase file;
    auto db = file.open();
    const auto values = await(db->run([](Connection& c) {
        std::map<QString, QString> result;
        // Plain SQL names only the id and the two times and bypasses insertRecord, so the other
        // values can come only from the DEFAULT clauses stored in the file.
        for (const char* table : {"firearms", "accessories", "ammo_lots", "bows"})
            c.exec(QStringLiteral("INSERT INTO %1 (id, created_at, updated_at) VALUES ('x', '2024-01-01', '2024-01-01')")
                       .arg(QString::fromUtf8(table)));
        auto read = [&](const char* sql) {
            Statement s = c.prepare(QString::fromUtf8(sql));
            s.step();
            return s.text(0);
        };
        // Joining NULL with || makes the whole text NULL, so notes, which has no default, is
        // turned into the word NULL. The same rule means that a missing default in any other
        // column would spoil the result.
        result["firearm"] = read("SELECT make || '|' || model || '|' || deleted || archived || curio_relic || antique "
                                 "|| original_box || original_papers || refinished || non_original_parts || '|' || "
                                 "COALESCE(notes, 'NULL') FROM firearms");
        result["accessory"] = read("SELECT name || '|' || quantity FROM accessories");
        result["lot"] = read("SELECT caliber || '|' || brand || '|' || quantity || '|' || favorite FROM ammo_lots");
        result["bow"] = read("SELECT make || '|' || model || '|' || archived FROM bows");
        return result;
    }));
    // Read from the left: an empty make, an empty model, eight flags of 0 with no separator
    // between them, then the notes.
    EXPECT_EQ(values.at("firearm"), QStringLiteral("||00000000|NULL"));
    // An accessory's quantity defaults to 1, unlike that of an ammunition lot, which defaults to 0
    // in the next check.
    EXPECT_EQ(values.at("accessory"), QStringLiteral("|1"));
    EXPECT_EQ(values.at("lot"), QStringLiteral("||0|0"));
    EXPECT_EQ(values.at("bow"), QStringLiteral("||0"));
}

} // namespace
