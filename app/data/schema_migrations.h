#pragma once

#include "app/data/connection.h"

#include <QStringList>

namespace data {

// Takes a file of an earlier schema version (1 to 13) up to the current one. Each step commits
// together with its own version number, so an upgrade that fails part-way keeps the steps done
// and resumes at the failed one on the next open. The last step also ensures the indexes.
void upgradeSchema(Connection& connection, int from);

// One upgrade step, from version `from` to `from` + 1, inside the caller's transaction. Every
// column is added and every table created only when the file lacks it, so a step can run again
// over a file that an interrupted upgrade left half-done. Throws StateError "No migration from
// schema version N" for a version outside 1 to 13.
void migrateStep(Connection& connection, int from);

// The data conversions that the backup restore and the CSV import run again (each statement
// runs as written, one at a time, in list order).
// Every legacy optic becomes an accessory of category "Optic"; its photos and cleaning logs follow.
const QStringList& opticToAccessorySql();
// The retired "any other weapon" types become "Other".
const QStringList& aowToOtherSql();
// Every live lot without history gets one "Starting count" history row.
const QStringList& startingCountSql();

} // namespace data
