/*
 * Turns rows and insert records into SQL writes, and result rows back into Row objects or record
 * maps. The writes that call checkBeforeWrite build the column map once and hand that same map on,
 * so what was checked is what is written. Inserts and upserts go through RowWriter, while
 * updateWhere composes its own UPDATE. For partial reads, SelectedColumns fixes the column order
 * once, and both the SELECT text and the reading of each result row follow it.
 */
#include "app/data/table_writes.h"

#include "app/data/integrity_check.h"
#include "app/data/row_errors.h"
#include "app/data/row_writer.h"
#include "app/data/statement.h"

namespace data {

namespace {

// The redacted description of the source is made only when the check fails.
template <class Describe>
void checkBeforeWrite(const TableDeclaration& table, const Record& columns, bool isInserting, Describe redactedSource)
{
    const std::vector<IntegrityFailure> failures = validateIntegrity(table, columns, isInserting);
    // The failures are gathered first and thrown together, so one error message covers the whole
    // source.
    if (!failures.empty())
        throw InvalidDataError(integrityFailureMessage(redactedSource(), failures).toStdString());
}

} // namespace

void bindValue(Statement& statement, int index, const Value& value)
{
    // Each test asks whether the value holds that kind, not whether its content is non-zero, so 0
    // and false are bound as values. A value that holds none of these kinds becomes NULL.
    if (const auto text = value.text())
        statement.bind(index, *text);
    else if (const auto number = value.integer())
        statement.bind(index, *number);
    else if (const auto flag = value.boolean())
        statement.bind(index, *flag);
    else if (const auto dateTime = value.dateTime())
        statement.bind(index, dateTime->toSql());
    else
        statement.bindNull(index);
}

void bindValues(Statement& statement, const QList<Value>& values)
{
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement, i + 1, values[i]);
}

void insertRow(Connection& connection, const Row& row)
{
    const Record columns = row.toColumns(true);
    checkBeforeWrite(row.table(), columns, true, [&] { return row.toRedactedString(); });
    RowWriter(connection).write(row.table(), columns, OnConflict::fail);
}

void insertRecord(Connection& connection, const InsertRecord& record)
{
    const Record columns = record.toColumns();
    checkBeforeWrite(record.table(), columns, true, [&] { return record.toRedactedString(); });
    RowWriter(connection).write(record.table(), columns, OnConflict::fail);
}

void upsertRow(Connection& connection, const Row& row, EmptyFields emptyFields)
{
    // A row holds a value in every column that may not be empty: it passes the check by itself.
    if (emptyFields == EmptyFields::WriteNull)
        RowWriter(connection).write(row, OnConflict::update);
    else
        RowWriter(connection).write(row.table(), row.toColumns(true), OnConflict::update);
}

void upsertRecord(Connection& connection, const InsertRecord& record)
{
    const Record columns = record.toColumns();
    checkBeforeWrite(record.table(), columns, true, [&] { return record.toRedactedString(); });
    RowWriter(connection).write(record.table(), columns, OnConflict::update);
}

int updateWhere(Connection& connection, const InsertRecord& record, const QString& where,
                const QList<Value>& whereValues)
{
    const Record columns = record.toColumns();
    checkBeforeWrite(record.table(), columns, false, [&] { return record.toRedactedString(); });
    // SET with nothing after it is not valid SQL, so this returns before a statement is prepared.
    if (columns.isEmpty())
        return 0;
    QStringList sets;
    for (const auto& entry : columns)
        sets.append(quoteIdentifier(entry.first) + QStringLiteral(" = ?"));
    QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(record.table().sqlName()) + QStringLiteral(" SET ")
        + sets.join(QStringLiteral(", "));
    // Without a condition the WHERE is left out and the update reaches every row of the table.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    Statement statement = connection.prepare(sql);
    // One running index spans both loops, in the order of the marks in the SQL: with two columns
    // set, the first condition value is bound at 3. Conditions therefore use a bare ?, as a
    // written ?1 would name the first SET value.
    int index = 1;
    for (const auto& entry : columns)
        bindValue(statement, index++, entry.second);
    for (const Value& value : whereValues)
        bindValue(statement, index++, value);
    // The count is asked of the connection and not of the statement, so it is read straight after
    // the run, before another write.
    statement.run();
    return connection.changes();
}

int updateById(Connection& connection, const InsertRecord& record, const QString& id)
{
    // For a record of "ammo_changes" giving just reason, the SQL ends in SET "reason" = ? WHERE
    // "id" = ?, with the reason bound at 1 and id at 2.
    return updateWhere(connection, record, quoteIdentifier(record.table().primaryKey()) + QStringLiteral(" = ?"), {id});
}

std::vector<Row> selectRows(Connection& connection, const TableDeclaration& table, const QString& clause,
                            const QList<Value>& values)
{
    QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table.sqlName());
    if (!clause.isEmpty())
        sql += u' ' + clause;
    Statement statement = connection.prepare(sql);
    bindValues(statement, values);
    std::vector<Row> rows;
    while (statement.step())
        rows.push_back(Row::read(table, statement));
    return rows;
}

SelectedColumns::SelectedColumns(const TableDeclaration& table, const QStringList& keys) : table_(&table)
{
    auto positions = std::make_shared<QHash<QString, int>>();
    bool inColumnOrder = true;
    // For a table with columns a, b, c and the keys b, x, a, b, this keeps b at place 0 and a at
    // place 1; x is unknown and the second b a repeat.
    for (const QString& key : keys) {
        const Column* column = table.columnByKey(key);
        if (!column || positions->contains(column->key))
            continue;
        // Compares addresses, so columnByKey has to return pointers into table.columns(). The
        // index stays in range because repeats were skipped above: a new column means that fewer
        // than all are held so far.
        inColumnOrder = inColumnOrder && column == &table.columns()[columns_.size()];
        positions->insert(column->key, int(columns_.size()));
        columns_.push_back(column);
    }
    // Being in order is not enough: a and b out of a, b, c are in order too, but the table's index
    // would also give a place for c, which was not selected.
    if (inColumnOrder && int(columns_.size()) == table.columnCount())
        positions_ = table.keyPositions();
    else
        positions_ = std::move(positions);
}

QString SelectedColumns::sqlList() const
{
    QStringList names;
    for (const Column* column : columns_)
        names.append(quoteIdentifier(column->sqlName));
    // The constant keeps the SELECT valid and still yields one result row per match, each read as
    // an empty record.
    return names.isEmpty() ? QStringLiteral("1") : names.join(u',');
}

// The place has to be within 0 and size() - 1, since it is not checked here. With first = 3, place
// 2 is read from result column 5.
Value SelectedColumns::value(const Statement& statement, int first, int place) const
{
    return readJsonValue(*table_, *columns_[size_t(place)], statement, first + place);
}

Record SelectedColumns::record(const Statement& statement, int first) const
{
    // Entries follow columns_, the order positions_ was built for; any other order would make
    // lookups by key return the wrong value.
    std::vector<Record::Entry> entries;
    entries.reserve(columns_.size());
    for (int i = 0; i < int(columns_.size()); ++i)
        entries.emplace_back(columns_[size_t(i)]->key, value(statement, first, i));
    return Record(std::move(entries), positions_);
}

std::vector<Record> selectRecords(Connection& connection, const TableDeclaration& table, const QStringList& keys,
                                  const QString& clause, const QList<Value>& values)
{
    const SelectedColumns columns(table, keys);
    QString sql = QStringLiteral("SELECT ") + columns.sqlList() + QStringLiteral(" FROM ") + quoteIdentifier(table.sqlName());
    if (!clause.isEmpty())
        sql += u' ' + clause;
    Statement statement = connection.prepare(sql);
    bindValues(statement, values);
    std::vector<Record> records;
    while (statement.step())
        records.push_back(columns.record(statement));
    return records;
}

std::vector<Record> selectWholeRecords(Connection& connection, const TableDeclaration& table, const QString& clause,
                                       const QList<Value>& values)
{
    QStringList keys;
    keys.reserve(table.columnCount());
    // Giving every key in column order is what makes SelectedColumns take the table's own key
    // index instead of building one.
    for (const Column& column : table.columns())
        keys.append(column.key);
    return selectRecords(connection, table, keys, clause, values);
}

} // namespace data
