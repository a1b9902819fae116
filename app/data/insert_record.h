#pragma once

#include "app/data/record.h"
#include "app/data/table_declaration.h"

#include <QString>

namespace data {

// A write source in which each column is either given (possibly as empty) or absent: an insert
// gives the required columns, an update the columns it changes. The typed insert records
// (PhotosCompanion, RoundLogsCompanion.insert, ...) are factories of this over their table.
class InsertRecord {
public:
    explicit InsertRecord(const TableDeclaration& table) : table_(&table) {}

    const TableDeclaration& table() const { return *table_; }

    // Gives the column under a key; an empty Value gives it as NULL. Throws ArgumentError for a
    // key the table does not have or a value of another kind than the column's.
    InsertRecord& set(const QString& key, Value value);
    bool isGiven(const QString& key) const;
    Value value(const QString& key) const;

    // SQL name to bound value of exactly the given columns, in column order.
    Record toColumns() const;

    // PhotosCompanion(id: Value(…), …, rowid: Value.absent()) for diagnostics.
    QString toString() const;
    // The same shape with given values shown as Value(hidden) unless empty (Value(null)).
    QString toRedactedString() const;

    bool operator==(const InsertRecord& other) const;

private:
    QString format(bool redacted) const;

    const TableDeclaration* table_;
    Record given_; // key to value
};

} // namespace data
