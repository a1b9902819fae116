#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace data {
class Statement;
}

namespace services {

// A value as SQLite stored it: NULL, whole number, real number, text or bytes.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

// The rows of one table: its column names in table order and each row's values in that order.
struct TableRows {
    QStringList columns;
    std::vector<std::vector<SqlValue>> rows;

    // The value of the column in the row, or none when the table has no such column.
    std::optional<SqlValue> value(std::size_t row, const QString& column) const;
    bool operator==(const TableRows&) const = default;
};

// Table name to its rows.
using TableMap = QMap<QString, TableRows>;

// The value of the column in the statement's current row, in the type SQLite stored it in.
SqlValue storedValue(data::Statement& select, int column);
// The names of the statement's result columns, in order.
QStringList columnNames(const data::Statement& select);
// Every row of the statement, each value in the type SQLite stored it in.
TableRows readRows(data::Statement& select);
// Binds the value at the 1-based index in its own type.
void bindValue(data::Statement& statement, int index, const SqlValue& value);
// "INSERT INTO "table" ("a", "b") VALUES (?, ?);" with every name quoted.
QString insertStatement(const QString& table, const QStringList& columns);
// "SELECT * FROM "table";"
QString selectAllStatement(const QString& table);

} // namespace services
