#include "app/services/backup/table_rows.h"

#include "app/data/statement.h"
#include "app/services/backup/backup_format.h"

namespace services {

std::optional<SqlValue> TableRows::value(std::size_t row, const QString& column) const
{
    const qsizetype index = columns.indexOf(column);
    if (index < 0 || row >= rows.size())
        return std::nullopt;
    return rows[row][std::size_t(index)];
}

TableRows readRows(data::Statement& select)
{
    TableRows table;
    const int count = select.columnCount();
    for (int column = 0; column < count; ++column)
        table.columns.append(select.columnName(column));
    while (select.step()) {
        std::vector<SqlValue> row;
        row.reserve(std::size_t(count));
        for (int column = 0; column < count; ++column) {
            switch (select.storedType(column)) {
            case data::Statement::StoredType::Null: row.emplace_back(std::monostate{}); break;
            case data::Statement::StoredType::Integer: row.emplace_back(select.int64(column)); break;
            case data::Statement::StoredType::Real: row.emplace_back(select.real(column)); break;
            case data::Statement::StoredType::Text: row.emplace_back(select.text(column)); break;
            case data::Statement::StoredType::Blob: row.emplace_back(select.blob(column)); break;
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

void bindValue(data::Statement& statement, int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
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
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
        .arg(backupFormat::quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString selectAllStatement(const QString& table)
{
    return QStringLiteral("SELECT * FROM %1;").arg(backupFormat::quoted(table));
}

} // namespace services
