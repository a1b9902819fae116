/*
 * Copies a record's values into a table's column places, remembering the key and column last met
 * at each place of the record.
 */
#include "app/data/column_positions.h"

namespace data {

int ColumnPositions::positionOf(size_t entry, const QString& key)
{
    if (entry < seen_.size() && seen_[entry].first == key)
        return seen_[entry].second;
    const int position = table_->indexOfKey(key);
    if (entry >= seen_.size())
        seen_.resize(entry + 1, {QString(), -1});
    // A miss is kept as -1 too, so an unknown key repeated there needs no second lookup.
    seen_[entry] = {key, position};
    return position;
}

// Columns the record does not name keep the value already in fields.
void ColumnPositions::fill(std::vector<Value>& fields, const Record& record)
{
    // A record of this table's own keys holds its columns first, in column order.
    const size_t inColumnOrder = record.keyIndex() == table_->keyPositions().get() ? fields.size() : 0;
    size_t entry = 0;
    for (const auto& [key, value] : record) {
        const int position = entry < inColumnOrder ? int(entry) : positionOf(entry, key);
        if (position >= 0)
            fields[size_t(position)] = value;
        ++entry;
    }
}

} // namespace data
