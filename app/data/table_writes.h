#pragma once

#include "app/data/connection.h"
#include "app/data/insert_record.h"
#include "app/data/record.h"
#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace data {

// Binds a value: text as text, numbers as integers, booleans as 1/0, date-times as their stored
// text, empty as NULL.
void bindValue(Statement& statement, int index, const Value& value);
// Binds values to ?1, ?2, ... in order.
void bindValues(Statement& statement, const QList<Value>& values);

// The writes of the mapping layer. Each runs the integrity check on its source first and throws
// InvalidDataError, writing nothing, when it fails. Run them on the database worker.

// How a row's empty optional fields enter a write: left out of the statement (the row object
// itself is written; the stored values stay) or written as NULL (a save of a whole record, so a
// field cleared in the record map is cleared in the file).
enum class EmptyFields { LeaveOut, WriteNull };

// Plain insert. A row writes its column map with empty fields left out.
void insertRow(Connection& connection, const Row& row);
void insertRecord(Connection& connection, const InsertRecord& record);

// Insert, or on a conflict of the primary key update every column of the source's column set
// from the proposed row ("excluded").
void upsertRow(Connection& connection, const Row& row, EmptyFields emptyFields);
void upsertRecord(Connection& connection, const InsertRecord& record);

// Updates the given columns of every row that matches the condition (SQL after WHERE, values
// bound in order after the record's own). A record that gives no column runs no SQL. Returns
// the number of changed rows.
int updateWhere(Connection& connection, const InsertRecord& record, const QString& where,
                const QList<Value>& whereValues = {});
// Updates the given columns of the row whose primary key is id. Returns the number of changed rows.
int updateById(Connection& connection, const InsertRecord& record, const QString& id);

// SELECT * FROM "table" followed by clause (conditions, order), values bound in order, each
// result row read by the table's declaration.
std::vector<Row> selectRows(Connection& connection, const TableDeclaration& table, const QString& clause = {},
                            const QList<Value>& values = {});

// The columns of a table under some keys (keys the table lacks, and repeats, are skipped), for a
// SELECT of just those columns and for reading them back as record-map values. Every column in
// column order reads back as the table's own records: keyed by the table's index of its keys.
class SelectedColumns {
public:
    SelectedColumns(const TableDeclaration& table, const QStringList& keys);

    int size() const { return int(columns_.size()); }
    // The quoted column names joined by commas ("1" when there is none), for a SELECT.
    QString sqlList() const;
    // The place among these columns of the column under key; -1 when it is not selected.
    int placeOf(const QString& key) const { return positions_->value(key, -1); }
    // The value of the place-th column, read from the result column first + place, with the
    // values selectRows and Row::toJson would give it.
    Value value(const Statement& statement, int first, int place) const;
    // The record of these keys, in this order, read from the result columns from first on.
    Record record(const Statement& statement, int first = 0) const;

private:
    const TableDeclaration* table_;
    std::vector<const Column*> columns_;
    std::shared_ptr<const QHash<QString, int>> positions_;
};

// The same SELECT of only the columns under keys, each result row as a record map holding just
// those keys, in that order, with the values selectRows and Row::toJson would give them.
std::vector<Record> selectRecords(Connection& connection, const TableDeclaration& table, const QStringList& keys,
                                  const QString& clause = {}, const QList<Value>& values = {});

// selectRows followed by Row::toJson of each row, read straight into the record maps: every
// column, the keys in column order sharing the table's index of them, the same values (date-times
// as whole milliseconds since the epoch, NULL as empty) and the same failures.
std::vector<Record> selectWholeRecords(Connection& connection, const TableDeclaration& table, const QString& clause = {},
                                       const QList<Value>& values = {});

} // namespace data
