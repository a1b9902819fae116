/*
 * Turns rows, column maps and insert records into INSERT statements with bound values and runs
 * them. Each write finds or prepares the statement for its table, column shape and conflict rule,
 * resets it, binds the values from index 1 in the order of the shape, then runs it and reports
 * whether a row changed. Statements and column positions stay in the writer and are matched by the
 * address of the table declaration, so a declaration must outlive the writer.
 */
#include "app/data/row_writer.h"

#include "app/data/table_writes.h"
#include "app/util/errors.h"

namespace data {

struct RowWriter::Prepared {
    const TableDeclaration* table;
    OnConflict onConflict;
    bool everyColumn;
    std::vector<int> columns; // positions in the table's columns, in binding order
    Statement statement;
};

namespace {

// INSERT INTO "table" ("a", "b") VALUES (?, ?) with the conflict rule; the columns by position.
QString insertSql(const TableDeclaration& table, const std::vector<int>& columns, OnConflict onConflict)
{
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table.sqlName());
    // An empty column list is not valid SQL, and SQLite takes no ON CONFLICT clause after DEFAULT
    // VALUES, so the conflict rule does not apply to this form.
    if (columns.empty())
        return sql + QStringLiteral(" DEFAULT VALUES");
    QStringList names;
    QStringList marks;
    QStringList updates;
    for (const int position : columns) {
        const Column& column = table.columns()[size_t(position)];
        const QString name = quoteIdentifier(column.sqlName);
        names.append(name);
        marks.append(QStringLiteral("?"));
        // The key itself is not updated. With id and name written under OnConflict::update, the
        // tail becomes ON CONFLICT ("id") DO UPDATE SET "name" = "excluded"."name", where excluded
        // is SQLite's name for the row that could not be inserted.
        if (column.sqlName != table.primaryKey())
            updates.append(name + QStringLiteral(" = \"excluded\".") + name);
    }
    sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
        + marks.join(QStringLiteral(", ")) + u')';
    const QString conflict = QStringLiteral(" ON CONFLICT (") + quoteIdentifier(table.primaryKey()) + u')';
    switch (onConflict) {
    case OnConflict::fail:
        break;
    case OnConflict::skip:
        sql += conflict + QStringLiteral(" DO NOTHING");
        break;
    case OnConflict::update:
        // When only the key is written there is nothing to set, and an empty SET list would not
        // parse.
        sql += conflict
            + (updates.isEmpty() ? QStringLiteral(" DO NOTHING")
                                 : QStringLiteral(" DO UPDATE SET ") + updates.join(QStringLiteral(", ")));
        break;
    }
    return sql;
}

std::vector<int> everyColumn(const TableDeclaration& table)
{
    std::vector<int> columns(size_t(table.columnCount()));
    for (int i = 0; i < table.columnCount(); ++i)
        columns[size_t(i)] = i;
    return columns;
}

} // namespace

RowWriter::RowWriter(Connection& connection) : connection_(connection) {}

// Defined here because destroying the unique_ptrs needs the complete Prepared type, which the
// header only declares.
RowWriter::~RowWriter() = default;

ColumnPositions& RowWriter::positionsIn(const TableDeclaration& table)
{
    for (ColumnPositions& known : positions_) {
        if (&known.table() == &table)
            return known;
    }
    // A deque that grows at its end keeps references to its elements valid, so a caller may hold
    // the result while other tables are added.
    return positions_.emplace_back(table);
}

// A null columns means every column and is matched by the flag alone, so an explicit list that
// happens to name every column gets an entry of its own. The returned reference survives later
// additions because each Prepared has its own heap allocation; only the pointers move when the
// vector grows.
Statement& RowWriter::statement(const TableDeclaration& table, const std::vector<int>* columns, OnConflict onConflict)
{
    for (const std::unique_ptr<Prepared>& prepared : prepared_) {
        if (prepared->table == &table && prepared->onConflict == onConflict && prepared->everyColumn == !columns
            && (!columns || prepared->columns == *columns))
            return prepared->statement;
    }
    std::vector<int> shape = columns ? *columns : everyColumn(table);
    Statement statement = connection_.prepare(insertSql(table, shape, onConflict));
    prepared_.push_back(std::unique_ptr<Prepared>(
        new Prepared{&table, onConflict, !columns, std::move(shape), std::move(statement)}));
    return prepared_.back()->statement;
}

void RowWriter::bind(Statement& statement, int index, const Value& value)
{
    if (const auto dateTime = value.dateTime())
        statement.bind(index, dateTime->toSql());
    else
        bindValue(statement, index, value);
}

bool RowWriter::run(Statement& statement)
{
    // If this throws, the reset below is skipped and the statement stays in use; the reset at the
    // start of each write clears that state before new values are bound.
    statement.run();
    const bool written = connection_.changes() > 0;
    statement.reset();
    return written;
}

bool RowWriter::write(const Row& row, OnConflict onConflict)
{
    Statement& insert = statement(row.table(), nullptr, onConflict);
    insert.reset();
    const std::vector<Value>& fields = row.fields();
    for (size_t i = 0; i < fields.size(); ++i)
        bind(insert, int(i) + 1, fields[i]);
    return run(insert);
}

bool RowWriter::write(const TableDeclaration& table, const Record& columns, OnConflict onConflict)
{
    std::vector<int> shape;
    shape.reserve(size_t(columns.size()));
    for (const auto& [name, value] : columns) {
        const int position = table.indexOfSqlName(name);
        if (position < 0)
            throw ArgumentError(("The table " + table.sqlName() + " has no column " + name + ".").toStdString());
        shape.push_back(position);
    }
    Statement& insert = statement(table, &shape, onConflict);
    insert.reset();
    int index = 1;
    // Walks the same map in the same order as the loop that built the shape, so each value meets
    // the mark of its own column.
    for (const auto& [name, value] : columns)
        bind(insert, index++, value);
    return run(insert);
}

bool RowWriter::write(const InsertRecord& record, OnConflict onConflict)
{
    return write(record.table(), record.toColumns(), onConflict);
}

} // namespace data
