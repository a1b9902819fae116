#include "app/services/backup/read_back.h"

#include "app/data/app_database.h"
#include "app/data/row.h"
#include "app/data/statement.h"
#include "app/services/backup/backup_format.h"
#include "app/data/row_errors.h"
#include "app/util/errors.h"

#include <cmath>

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

bool namesFiles(const QString& table)
{
    return table == QLatin1String("photos") || table == QLatin1String("documents");
}

// "Firearm.purchasePriceCents" for the table and column, as the rows' own messages name them.
QString fieldName(const QString& table, const QString& column)
{
    for (const data::TableDeclaration* declared : data::AppDatabase::allTables()) {
        if (declared->sqlName() != table)
            continue;
        if (const data::Column* found = declared->columnBySqlName(column))
            return declared->rowClassName() + u'.' + found->key;
    }
    return table + u'.' + column;
}

void readEach(const data::TableDeclaration& table, data::Statement& select)
{
    while (select.step())
        data::Row::read(table, select);
}

} // namespace

void checkBroughtRow(const QString& table, const QStringList& columns, const std::vector<SqlValue>& values)
{
    for (std::size_t index = 0; index < values.size() && index < std::size_t(columns.size()); ++index) {
        const SqlValue& value = values[index];
        const QString& column = columns[qsizetype(index)];
        if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real))
            throw data::FormatError((fieldName(table, column) + QStringLiteral(" holds a number that is not finite."))
                                        .toStdString());
        if (namesFiles(table) && column == QLatin1String("file_name") && !std::holds_alternative<QString>(value)
            && !std::holds_alternative<std::monostate>(value))
            throw data::FormatError((fieldName(table, column) + QStringLiteral(" holds a file name that is not a text."))
                                        .toStdString());
    }
}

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
