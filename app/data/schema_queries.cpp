#include "app/data/schema_queries.h"

namespace data {

bool tableExists(Connection& connection, const QString& name)
{
    Statement statement =
        connection.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    statement.bind(1, name);
    return statement.step();
}

bool columnExists(Connection& connection, const QString& table, const QString& column)
{
    Statement statement = connection.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bind(1, table);
    while (statement.step())
        if (statement.text(0) == column)
            return true;
    return false;
}

int storedUserVersion(Connection& connection)
{
    Statement statement = connection.prepare(QStringLiteral("PRAGMA user_version;"));
    return statement.step() ? int(statement.int64(0)) : 0;
}

} // namespace data
