/*
 * Checks rows on both sides of a write: checkBroughtRow looks at the values before they go in, and
 * the readBack functions select rows afterwards and decode them. Both selections end in readEach,
 * which looks for fractions in whole-number columns before it decodes the row. No result is
 * returned; the first bad value ends the pass with an exception.
 */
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

// An unknown table throws ArgumentError, not the FormatError that bad data gives.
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
    // A column the declaration lacks is still named, by its SQL names, such as "photos.extra".
    return table + u'.' + column;
}

// The positions of the result's whole-number columns.
std::vector<int> wholeNumberColumns(const data::TableDeclaration& table, const data::Statement& select)
{
    // Worked out once per statement, before the first step, so that rows need no lookup by name.
    std::vector<int> found;
    for (int index = 0; index < select.columnCount(); ++index) {
        const data::Column* column = table.columnBySqlName(select.columnName(index));
        if (column && column->kind == data::ColumnKind::Integer)
            found.push_back(index);
    }
    return found;
}

void readEach(const data::TableDeclaration& table, data::Statement& select)
{
    const std::vector<int> wholeNumbers = wholeNumberColumns(table, select);
    while (select.step()) {
        // SQLite keeps 1.5, given as a number or as a text, in a whole-number column as a real,
        // which the program reads as 1.
        for (const int index : wholeNumbers) {
            if (select.storedType(index) != data::Statement::StoredType::Real)
                continue;
            const double real = select.real(index);
            // 2.5 differs from its truncation 2 and throws; 2.0 equals its own and passes.
            if (std::isfinite(real) && real != std::trunc(real))
                throw data::FormatError(
                    (fieldName(table.sqlName(), select.columnName(index)) +
                     QStringLiteral(" holds a number that is not a whole number."))
                        .toStdString());
        }
        // The decoded row is dropped: the call is made for the exception it throws. It comes after
        // the fraction check because it would read 1.5 as 1 without complaint.
        data::Row::read(table, select);
    }
}

} // namespace

void checkBroughtRow(const QString& table, const QStringList& columns, const std::vector<SqlValue>& values)
{
    // Values and columns pair up by position, and the shorter list ends the loop.
    for (std::size_t index = 0; index < values.size() && index < std::size_t(columns.size()); ++index) {
        const SqlValue& value = values[index];
        const QString& column = columns[qsizetype(index)];
        if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real))
            throw data::FormatError((fieldName(table, column) + QStringLiteral(" holds a number that is not finite."))
                                        .toStdString());
        // NULL passes, since such a row names no file; a number or bytes throw.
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
    // Names cannot be bound as parameters, so they are quoted into the statement, while the key is
    // bound.
    data::Statement select = connection.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(backupFormat::quoted(table), backupFormat::quoted(keyColumn)));
    bindValue(select, 1, key);
    readEach(declarationOf(table), select);
}

} // namespace services
