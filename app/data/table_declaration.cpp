/*
 * Builds a table's column list once, from shared groups and its own columns, and indexes it by key
 * and by SQL name. Lookups go through those two indexes to a position in the list, and the SQL
 * builders walk the same list, so column order is settled in the constructor. Nothing changes a
 * declaration afterwards.
 */
#include "app/data/table_declaration.h"

#include "app/data/column_groups.h"
#include "app/util/errors.h"

#include <algorithm>

namespace data {

QString quoteIdentifier(const QString& name)
{
    // The name is copied because replace works in place. For example, a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

TableDeclaration::TableDeclaration(Names names, std::initializer_list<ColumnGroup> groups, std::vector<Column> own)
    : names_(std::move(names)), groups_(groups)
{
    for (const ColumnGroup group : groups_)
        for (const Column& column : columnsOfGroup(group))
            columns_.push_back(column);
    for (Column& column : own)
        columns_.push_back(std::move(column));
    // Positions count from 0 across both parts: after groups with 5 columns in all, the first own
    // column is at 5. A repeat of either the key or the SQL name is refused, as a second insert
    // would silently replace the first position.
    for (int i = 0; i < int(columns_.size()); ++i) {
        if (byKey_->contains(columns_[i].key) || bySqlName_.contains(columns_[i].sqlName))
            throw StateError("A table declares a column twice.");
        byKey_->insert(columns_[i].key, i);
        bySqlName_.insert(columns_[i].sqlName, i);
    }
}

const Column* TableDeclaration::columnByKey(const QString& key) const
{
    const int i = indexOfKey(key);
    // Points into columns_, which does not grow after construction, so the pointer holds as long
    // as the declaration does.
    return i < 0 ? nullptr : &columns_[size_t(i)];
}

const Column* TableDeclaration::columnBySqlName(const QString& sqlName) const
{
    const int i = indexOfSqlName(sqlName);
    return i < 0 ? nullptr : &columns_[size_t(i)];
}

const Column& TableDeclaration::column(const QString& key) const
{
    if (const Column* found = columnByKey(key))
        return *found;
    // For callers that take the key as given; columnByKey is the one for a key that may be absent.
    throw ArgumentError(("The table " + sqlName() + " has no column " + key + ".").toStdString());
}

int TableDeclaration::indexOfKey(const QString& key) const
{
    return byKey_->value(key, -1);
}

int TableDeclaration::indexOfSqlName(const QString& sqlName) const
{
    return bySqlName_.value(sqlName, -1);
}

bool TableDeclaration::hasGroup(ColumnGroup group) const
{
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

std::vector<const Column*> TableDeclaration::columnsOf(ColumnGroup group) const
{
    std::vector<const Column*> result;
    for (const Column& column : columns_)
        if (column.group == group)
            result.push_back(&column);
    return result;
}

QString TableDeclaration::createTableSql() const
{
    QStringList parts;
    for (const Column& column : columns_)
        parts.append(column.definition());
    parts.append(QStringLiteral("PRIMARY KEY (") + quoteIdentifier(primaryKey()) + u')');
    // A table that already exists is left exactly as it is, so a column declared later has to be
    // added with addColumnSql.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(sqlName()) + QStringLiteral(" (")
        + parts.join(QStringLiteral(", ")) + u')';
}

QString TableDeclaration::addColumnSql(const Column& column) const
{
    // SQLite puts an added column last, so the order in an upgraded file can differ from
    // columns(). It also refuses a NOT NULL column added without a default other than NULL.
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(sqlName()) + QStringLiteral(" ADD COLUMN ")
        + column.definition();
}

QString TableDeclaration::qualified(const QString& key, const QString& alias) const
{
    // An alias replaces the table name, because SQLite no longer accepts the original name once a
    // query has aliased it. An unknown key throws from column().
    return quoteIdentifier(alias.isEmpty() ? sqlName() : alias) + u'.' + quoteIdentifier(column(key).sqlName);
}

} // namespace data
