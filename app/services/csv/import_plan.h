#pragma once

#include "app/data/record.h"
#include "app/util/local_days.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>

namespace services::csv {

// What one data row of an import does to the collection. Only create and update rows are written.
enum class ImportAction : quint8 { create, update, unchanged, duplicate, skipped, error, blank };

// One planned data row.
struct ImportRow {
    int rowNumber = 0;          // in the file, the header being row 1
    ImportAction action = ImportAction::blank;
    data::Record values;        // create: the whole record; update: the changed fields only
    QStringList messages;       // in the order they arose
    std::optional<QString> id;  // the record written to; none gives a new record a new id
    QSet<QString> filledFromAbove;
    QSet<QString> inferred;
};

// What a plan's rows are made from (the planner's own).
class PlanSource;

// The planned data rows in file order. What each row does is kept in one byte; a row's values
// and messages are read again from the file's cells when the row is asked for, so a plan of any
// file costs little more than the file itself. Copies share everything; a plan never changes, so
// it may be read from several threads.
class PlannedRows {
public:
    PlannedRows() = default;
    explicit PlannedRows(std::shared_ptr<const PlanSource> source);

    size_t size() const;
    bool empty() const { return size() == 0; }
    // The row made again (a copy, so it cannot be assigned to).
    const ImportRow operator[](size_t index) const;
    // Throws std::out_of_range beyond the last row.
    const ImportRow at(size_t index) const;
    const ImportRow front() const { return at(0); }
    // The row as the import writes it: its action, values and id as operator[] gives them, and
    // nothing of what only its preview shows (its messages and marks). Made quicker: the row's
    // checks passed when it was planned.
    const ImportRow written(size_t index) const;
    // The local days the rows' dates were read with when they were planned: their writing starts
    // from them rather than asking for each day again.
    const LocalDays& localDays() const;

    // What the row does and whether it guessed a value, without making the row.
    ImportAction action(size_t index) const;
    bool hasInferred(size_t index) const;
    int count(ImportAction action) const;
    int inferredCount() const;

    // The rows made one by one, for range-for loops.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ImportRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ImportRow;

        const_iterator(const PlannedRows* rows, size_t at) : rows_(rows), at_(at) {}
        const ImportRow operator*() const { return (*rows_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const PlannedRows* rows_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const PlanSource> source_;
};

struct ImportPlan {
    PlannedRows rows;

    int count(ImportAction action) const { return rows.count(action); }
    // Rows that would be written: created plus updated.
    int toWrite() const { return count(ImportAction::create) + count(ImportAction::update); }
    // Rows with a guessed value.
    int inferredCount() const { return rows.inferredCount(); }
};

} // namespace services::csv
