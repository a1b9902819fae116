#pragma once

#include "app/services/backup/table_rows.h"

namespace services {

// One record as a merge sees it: its table's column names and its values in that order.
struct MergeRow {
    QStringList columns;
    std::vector<SqlValue> values;

    // The value of the column; none when the row has no such column.
    std::optional<SqlValue> value(const QString& column) const;
    bool operator==(const MergeRow&) const = default;
};

// The record at the index of the table's rows.
MergeRow mergeRowAt(const TableRows& table, std::size_t index);

// The text by which merge values are compared and shown: "" for NULL, whole numbers as their
// decimal text whatever their type, other reals (infinities and NaN included) as their shortest
// text that reads back the same, texts trimmed.
QString mergeText(const std::optional<SqlValue>& value);

// The merge text of a value of the table's column. A column of date-times gives the instant a
// stored text names as its UTC time in ISO-8601 text, to the whole millisecond the program keeps:
// a local time is stored with the offset of the zone it was written in, so after a change of zone
// one instant is spelled anew. A date alone is a day in no zone and, like a text that names no
// instant, keeps its merge text.
QString mergeColumnText(const QString& table, const QString& column, const std::optional<SqlValue>& value);

// Whether two values of the table's column mean the same: their merge column texts are equal.
bool sameMergeValue(const QString& table, const QString& column, const std::optional<SqlValue>& a,
                    const std::optional<SqlValue>& b);

} // namespace services
