#pragma once

#include "app/data/connection.h"

namespace data {

// Takes a file of an earlier schema version (1 to 13) up to the current one, step by step, and
// ensures the indexes.
void upgradeSchema(Connection& connection, int from);

// One upgrade step, from version `from` to `from` + 1. Throws StateError "No migration from
// schema version N" for a version outside 1 to 13.
void migrateStep(Connection& connection, int from);

} // namespace data
