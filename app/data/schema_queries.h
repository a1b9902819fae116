#pragma once

#include "app/data/connection.h"

#include <QString>

namespace data {

// True when the file has a table (not an index or view) of exactly that name.
bool tableExists(Connection& connection, const QString& name);

// True when the table has a column of exactly that name (case-sensitive). The table name is
// bound as a parameter of pragma_table_info.
bool columnExists(Connection& connection, const QString& table, const QString& column);

// The stored schema version (PRAGMA user_version).
int storedUserVersion(Connection& connection);

} // namespace data
