#pragma once

#include "app/data/connection.h"

#include <QString>
#include <QStringList>

namespace data {

// True when the file has a table (not an index or view) of exactly that name.
bool tableExists(Connection& connection, const QString& name);

// The table's column names in column order; empty when the file has no such table. The table
// name is bound as a parameter of pragma_table_info.
QStringList columnNames(Connection& connection, const QString& table);

// True when the table has a column of exactly that name (case-sensitive).
bool columnExists(Connection& connection, const QString& table, const QString& column);

// The stored schema version (PRAGMA user_version).
int storedUserVersion(Connection& connection);

} // namespace data
