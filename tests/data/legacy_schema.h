/*
 * Builds the SQL that creates an empty collection file as it stood at an earlier version. tables()
 * lists, for each table, the groups of columns with the version that brought each in;
 * statementsOfVersion() keeps the groups no newer than the version asked for and joins them into
 * CREATE TABLE statements, then adds indexes and the version number. The column text is cut by
 * position out of the lists in expected_column_definitions.h, so inserting or reordering an entry
 * there shifts what the slices here pick up.
 */
#pragma once

#include "data/expected_column_definitions.h"

#include <QString>
#include <QStringList>

#include <vector>

// The tables of a collection file of an earlier schema version, as the releases of that time
// left them: every column that existed at that version, in the order the columns came into the
// table. Used to build files of versions 1 to 13 for the upgrade tests.
namespace legacy {

// Columns that joined a table together, at the version in since.
struct Chunk {
    int since;
    std::vector<QString> definitions;
};

// A table and the version it first appeared in. The chunks are written out in the order they are
// listed, which becomes the column order of the table.
struct Table {
    QString name;
    int since;
    std::vector<Chunk> chunks;
    QString primaryKey = QStringLiteral("id");
};

// Takes the entries from from up to but not including to: slice(all, 13, 15) gives entries 13 and
// 14. The bounds are not checked, so to must not exceed the size of the list.
inline std::vector<QString> slice(const std::vector<QString>& all, size_t from, size_t to)
{
    return {all.begin() + long(from), all.begin() + long(to)};
}

inline const std::vector<Table>& tables()
{
    // Built once, on the first call. Within a table each slice starts where the one before it
    // ended, as 0 to 13, 13 to 15 and 15 to 18 do for firearms, so that no column is skipped or
    // doubled. The chunks since 14 are passed over for every version up to 13.
    static const std::vector<Table> all = {
        {"firearms", 1,
         {{1, concat({syncDefinitions, slice(firearmsOwnDefinitions, 0, 13)})},
          {2, slice(firearmsOwnDefinitions, 13, 15)},
          {5, concat({itemV5Definitions, acquisitionV5Definitions, conditionV5Definitions})},
          {8, estateV8Definitions},
          {11, slice(firearmsOwnDefinitions, 15, 18)},
          {12, recordV12Definitions},
          {14, nfaV14Definitions}}},
        {"suppressors", 1,
         {{1, concat({syncDefinitions, slice(suppressorsOwnDefinitions, 0, 11)})},
          {2, slice(suppressorsOwnDefinitions, 11, 13)},
          {5, concat({itemV5Definitions, acquisitionV5Definitions, conditionV5Definitions,
                      slice(suppressorsOwnDefinitions, 13, 14)})},
          {8, estateV8Definitions},
          {11, slice(suppressorsOwnDefinitions, 14, 17)},
          {12, recordV12Definitions},
          {14, nfaV14Definitions}}},
        {"optics", 1,
         {{1, concat({syncDefinitions, slice(opticsOwnDefinitions, 0, 7)})}, {2, slice(opticsOwnDefinitions, 7, 8)}}},
        {"ammo_lots", 1,
         {{1, concat({syncDefinitions, slice(ammoLotsOwnDefinitions, 0, 8)})},
          {5, concat({itemV5Definitions, slice(ammoLotsOwnDefinitions, 8, 9)})},
          {7, slice(ammoLotsOwnDefinitions, 9, 18)},
          {8, concat({estateV8Definitions, slice(ammoLotsOwnDefinitions, 18, 23)})},
          {10, slice(ammoLotsOwnDefinitions, 23, 24)},
          {12, recordV12Definitions},
          {13, slice(ammoLotsOwnDefinitions, 24, 27)}}},
        {"accessories", 1,
         {{1, concat({syncDefinitions, slice(accessoriesOwnDefinitions, 0, 9)})},
          {3, slice(accessoriesOwnDefinitions, 9, 10)},
          {5, concat({itemV5Definitions, acquisitionV5Definitions, conditionV5Definitions})},
          {8, estateV8Definitions},
          {9, slice(accessoriesOwnDefinitions, 10, 15)},
          {12, recordV12Definitions}}},
        {"photos", 1,
         {{1, concat({syncDefinitions, slice(photosOwnDefinitions, 0, 6)})}, {9, slice(photosOwnDefinitions, 6, 7)}}},
        {"cleaning_logs", 2, {{2, concat({syncDefinitions, cleaningLogsOwnDefinitions})}}},
        {"documents", 5, {{5, concat({syncDefinitions, documentsOwnDefinitions})}}},
        {"app_settings", 6, {{6, appSettingsOwnDefinitions}}, QStringLiteral("key")},
        {"bows", 7,
         {{7, concat({syncDefinitions, itemV5Definitions, acquisitionV5Definitions, conditionV5Definitions,
                      bowsOwnDefinitions})},
          {8, estateV8Definitions},
          {12, recordV12Definitions}}},
    };
    return all;
}

// CREATE TABLE statements of a file at the given version (1 to 13); ammo_changes (8) and trusts
// (11) were created from their literal definitions, which have not changed since.
inline QStringList statementsOfVersion(int version)
{
    QStringList statements;
    for (const Table& table : tables()) {
        if (table.since > version)
            continue;
        QStringList definitions;
        // For accessories at version 4 this takes the chunks since 1 and 3, which are the sync
        // columns and the table's own columns 0 to 9, and leaves out those since 5, 8, 9 and 12.
        for (const Chunk& chunk : table.chunks)
            if (chunk.since <= version)
                definitions.append(QStringList(chunk.definitions.begin(), chunk.definitions.end()));
        // The key is a table constraint, which SQLite accepts only after the column definitions,
        // so it goes last.
        definitions.append(QStringLiteral("PRIMARY KEY (\"%1\")").arg(table.primaryKey));
        statements.append(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table.name, definitions.join(QStringLiteral(", "))));
    }
    // The constant is copied first because replace() edits in place. Without IF NOT EXISTS,
    // running the statement on a file that already has the table fails instead of passing
    // unnoticed.
    if (version >= 8)
        statements.append(QString(ammoChangesCreateStatement).replace(QStringLiteral("IF NOT EXISTS "), QString()));
    if (version >= 11)
        statements.append(QString(trustsCreateStatement).replace(QStringLiteral("IF NOT EXISTS "), QString()));
    // Indexes come after all the tables because each needs its table to exist. Photos has been
    // there since version 1, so this one needs no check; the others wait for the version that
    // brought their table.
    statements.append(QStringLiteral("CREATE INDEX photos_item ON photos (item_type, item_id)"));
    if (version >= 2)
        statements.append(QStringLiteral("CREATE INDEX cleaning_logs_item ON cleaning_logs (item_type, item_id)"));
    if (version >= 5)
        statements.append(QStringLiteral("CREATE INDEX documents_item ON documents (item_type, item_id)"));
    if (version >= 8)
        statements.append(QStringLiteral("CREATE INDEX ammo_changes_lot ON ammo_changes (lot_id, changed_at)"));
    statements.append(QStringLiteral("PRAGMA user_version = %1").arg(version));
    return statements;
}

} // namespace legacy
