/*
 * Moves table rows between SQL statements and memory without changing the type of a value. Reading
 * takes the column names once, then steps through the statement and stores each row in that column
 * order. Writing pairs the generated INSERT with bindValue, whose index follows the same order.
 * Rows and names are linked by position alone, so both must keep one order.
 */
#include "app/services/backup/table_rows.h"

#include "app/data/statement.h"
#include "app/services/backup/backup_format.h"

namespace services {

std::optional<SqlValue> TableRows::value(std::size_t row, const QString& column) const
{
    const qsizetype index = columns.indexOf(column);
    // Only the row and the name are checked; the lookup relies on each row holding one value per
    // column, as readRows builds them.
    if (index < 0 || row >= rows.size())
        return std::nullopt;
    return rows[row][std::size_t(index)];
}

SqlValue storedValue(data::Statement& select, int column)
{
    // The type is asked for each value, not once per column, because SQLite lets rows of one
    // column hold different types.
    switch (select.storedType(column)) {
    case data::Statement::StoredType::Null: return std::monostate{};
    case data::Statement::StoredType::Integer: return select.int64(column);
    case data::Statement::StoredType::Real: return select.real(column);
    case data::Statement::StoredType::Text: return select.text(column);
    case data::Statement::StoredType::Blob: return select.blob(column);
    }
    return std::monostate{};
}

QStringList columnNames(const data::Statement& select)
{
    QStringList columns;
    for (int column = 0; column < select.columnCount(); ++column)
        columns.append(select.columnName(column));
    return columns;
}

TableRows readRows(data::Statement& select)
{
    TableRows table;
    table.columns = columnNames(select);
    const int count = select.columnCount();
    while (select.step()) {
        std::vector<SqlValue> row;
        row.reserve(std::size_t(count));
        for (int column = 0; column < count; ++column)
            row.push_back(storedValue(select, column));
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Indexes here start at 1 while storedValue counts columns from 0, so the value of column 0 binds
// at index 1.
void bindValue(data::Statement& statement, int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            // NULL and bytes have binding calls of their own; whole numbers, reals and text pick
            // their overload of bind by type.
            if constexpr (std::is_same_v<T, std::monostate>)
                statement.bindNull(index);
            else if constexpr (std::is_same_v<T, QByteArray>)
                statement.bindBlob(index, held);
            else
                statement.bind(index, held);
        },
        value);
}

QString insertStatement(const QString& table, const QStringList& columns)
{
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names.append(backupFormat::quoted(column));
        marks.append(QStringLiteral("?"));
    }
    // All three parts go in with one arg call, so a table name that contains "%2" is not itself
    // filled in.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
        .arg(backupFormat::quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString selectAllStatement(const QString& table)
{
    return QStringLiteral("SELECT * FROM %1;").arg(backupFormat::quoted(table));
}

} // namespace services
