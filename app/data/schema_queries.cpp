/*
 * Asks a SQLite file about its own schema: which tables and columns it has and which version
 * number it stores. Each function prepares one short statement on the caller's connection and
 * keeps nothing between calls.
 */
#include "app/data/schema_queries.h"

namespace data {

bool tableExists(Connection& connection, const QString& name)
{
    Statement statement =
        connection.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    statement.bind(1, name);
    return statement.step();
}

QStringList columnNames(Connection& connection, const QString& table)
{
    Statement statement = connection.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bind(1, table);
    QStringList names;
    while (statement.step())
        names.append(statement.text(0));
    return names;
}

bool columnExists(Connection& connection, const QString& table, const QString& column)
{
    return columnNames(connection, table).contains(column);
}

int storedUserVersion(Connection& connection)
{
    Statement statement = connection.prepare(QStringLiteral("PRAGMA user_version;"));
    // SQLite gives 0 for a file whose version was never set.
    return statement.step() ? int(statement.int64(0)) : 0;
}

} // namespace data
