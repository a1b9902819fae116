#include "app/services/backup/read_back.h"

#include "app/data/app_database.h"
#include "app/data/row.h"
#include "app/data/statement.h"
#include "app/services/backup/backup_format.h"
#include "app/util/errors.h"

namespace services {

namespace {

const data::TableDeclaration& declarationOf(const QString& table)
{
    for (const data::TableDeclaration* declared : data::AppDatabase::allTables()) {
        if (declared->sqlName() == table)
            return *declared;
    }
    throw ArgumentError("The collection has no table " + table.toStdString() + ".");
}

void readEach(const data::TableDeclaration& table, data::Statement& select)
{
    while (select.step())
        data::Row::read(table, select);
}

} // namespace

void readBackTable(data::Connection& connection, const QString& table)
{
    data::Statement select = connection.prepare(selectAllStatement(table));
    readEach(declarationOf(table), select);
}

void readBackRow(data::Connection& connection, const QString& table, const QString& keyColumn, const SqlValue& key)
{
    data::Statement select = connection.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(backupFormat::quoted(table), backupFormat::quoted(keyColumn)));
    bindValue(select, 1, key);
    readEach(declarationOf(table), select);
}

} // namespace services
