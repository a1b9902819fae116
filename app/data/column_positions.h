#pragma once

#include "app/data/record.h"
#include "app/data/table_declaration.h"

#include <QString>

#include <utility>
#include <vector>

namespace data {

// Where a record's keys sit among one table's columns, found without hashing a key per row: a
// record read from the table has its keys in column order already, and the records a job makes
// (an import's rows, a merge's) come with their keys in the same order row after row, so each
// place is looked up once and then only checked. Keys that are no column of the table are passed
// over. One per job and table, on one thread.
class ColumnPositions {
public:
    explicit ColumnPositions(const TableDeclaration& table) : table_(&table) {}

    const TableDeclaration& table() const { return *table_; }

    // Puts each of the record's values that names a column into that column's place of fields,
    // which holds one value per column.
    void fill(std::vector<Value>& fields, const Record& record);

private:
    // The column of the key at that place of a record, or -1.
    int positionOf(size_t entry, const QString& key);

    const TableDeclaration* table_;
    // Per place in a record: the key last met there and its column.
    std::vector<std::pair<QString, int>> seen_;
};

} // namespace data
