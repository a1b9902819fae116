// Reading one data row of an import: a blank or total row told apart, the id and the mapped cells
// read into the kind's fields (a blank cell filled from above where asked), then settled and
// checked; and the records a reading gives.
#include "app/services/csv/import_plan_source.h"

#include "app/services/csv/cell_reading.h"
#include "app/services/csv/import_planning.h"
#include "app/util/lenient_int.h"

#include <QRegularExpression>

#include <iterator>

namespace services::csv {

namespace {

using data::Record;
using data::Value;
using models::FieldSpec;

} // namespace

std::optional<qsizetype> PlanSource::fillSource(int history, size_t row) const
{
    const std::vector<quint32>& rows = fillHistory_[size_t(history)];
    const auto after = std::lower_bound(rows.begin(), rows.end(), quint32(row));
    if (after == rows.begin())
        return std::nullopt;
    return qsizetype(*std::prev(after));
}

std::optional<QString> PlanSource::idOf(CsvCells cells) const
{
    std::optional<QString> id;
    for (const ReadColumn& read : readColumns_) {
        if (read.field >= 0)
            continue;
        QString text = unguard(cells.value(read.column).trimmed());
        if (!text.isEmpty())
            id = std::move(text);
    }
    return id;
}

// The held fields as a record, in field order; with the kind's defaults of the fields not held
// after them when asked.
Record PlanSource::recordOf(const RowReading& r, bool withDefaults) const
{
    std::vector<Record::Entry> entries;
    entries.reserve(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (r.held(int(i)))
            entries.emplace_back(fields_[i]->key, r.values[i]);
    }
    for (size_t i = 0; withDefaults && i < fields_.size(); ++i) {
        if (!r.held(int(i)) && !defaults_[i].isNull())
            entries.emplace_back(fields_[i]->key, defaults_[i]);
    }
    return Record(std::move(entries), nullptr);
}

Record PlanSource::heldRecord(const RowReading& r) const
{
    return recordOf(r, false);
}

// The record a new row would create: the kind's defaults with the held values over them.
Record PlanSource::newRecord(const RowReading& r) const
{
    return recordOf(r, true);
}

Value PlanSource::newValue(const RowReading& r, int field) const
{
    if (field < 0)
        return {};
    return r.held(field) ? r.values[size_t(field)] : defaults_[size_t(field)];
}

// The row as it would stand once saved: the defaults, the stored record and the values read.
Record PlanSource::mergedRecord(const RowReading& r) const
{
    if (!r.existing)
        return newRecord(r);
    Record merged = *r.existing;
    for (const auto& [key, value] : kind_.defaults()) {
        if (!merged.contains(key))
            merged.set(key, value);
    }
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (r.held(i))
            merged.set(fields_[size_t(i)]->key, r.values[size_t(i)]);
    }
    return merged;
}

PlanSource::RowKind PlanSource::read(size_t row, RowReading& r, ReadFor purpose) const
{
    const CsvCells cells = rows_.cells(qsizetype(row));
    bool blank = true;
    for (qsizetype i = 0; i < cells.size() && blank; ++i)
        blank = isBlankCell(cells[i]);
    if (blank)
        return RowKind::blank;
    if (isTotalRow(kind_, cells, mapping_))
        return RowKind::total;

    r.reset(fields_.size());
    r.id = idOf(cells);
    for (const ReadColumn& read : readColumns_) {
        if (read.field < 0)
            continue;
        QStringView cell = cells.value(read.column);
        quint8 filled = 0;
        if (read.fillHistory >= 0 && isBlankCell(cell)) {
            if (const std::optional<qsizetype> source = fillSource(read.fillHistory, row)) {
                cell = rows_.cells(*source).value(read.column);
                filled = kFilled;
            }
        }
        const FieldSpec& field = *fields_[size_t(read.field)];
        CellResult result = parseCell(field, cell, clock_);
        if (result.error)
            r.notes.append(*result.error + QStringLiteral(" - left empty"));
        r.set(read.field, std::move(result.value), kRead | filled);
    }
    if (r.id) {
        if (const auto at = existingById_.constFind(*r.id); at != existingById_.cend())
            r.existing = &(*existing_)[size_t(*at)];
    }
    keepFillsThatApply(r);
    settleTrustAndCondition(r);
    r.updates = r.existing && !data::isDeletedRow(*r.existing);
    if (!r.updates)
        fillNewRow(r);
    dropMaskedNumbers(r);
    const bool checked = purpose == ReadFor::plan;
    const Record merged = checked && checksReadMerged_ ? mergedRecord(r) : Record();
    if (checked)
        checkIdentity(r, merged);
    if (r.errors.isEmpty())
        checkRequired(r, merged, purpose);
    return RowKind::read;
}

QStringList PlanSource::labels(const RowReading& r, SlotFlag flag) const
{
    QStringList out;
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (r.flags[size_t(i)] & flag)
            out.append(fields_[size_t(i)]->label);
    }
    return out;
}

QSet<QString> PlanSource::keysWith(const RowReading& r, SlotFlag flag) const
{
    QSet<QString> keys;
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (r.flags[size_t(i)] & flag)
            keys.insert(fields_[size_t(i)]->key);
    }
    return keys;
}

namespace {

// What a total's label and a plain number can begin with: most cells are neither, and are told
// so without the patterns (a letter beyond ASCII may match a label's letter ignoring case).
bool mayBeTotalLabel(QStringView cell)
{
    const char16_t c = cell.front().unicode();
    return c >= 0x80 || c == u'g' || c == u's' || c == u't' || c == u'G' || c == u'S' || c == u'T';
}

bool mayBePlainNumber(QStringView cell)
{
    const QChar c = cell.front();
    return c == u'$' || c == u'-' || (c >= u'0' && c <= u'9');
}

} // namespace

bool isTotalRow(const models::ItemKind& kind, CsvCells cells, const ColumnMapping& mapping)
{
    static const QRegularExpression totalLabel(QStringLiteral("^(grand\\s+)?(sub\\s*)?totals?:?$|^sum:?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    bool first = true;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QStringView cell = cells[i].trimmed();
        if (cell.isEmpty())
            continue;
        if (first && mayBeTotalLabel(cell) && totalLabel.match(cell).hasMatch())
            return true;
        first = false;
        if (!mayBePlainNumber(cell) || !isPlainNumber(cell))
            return false;
    }
    if (first)
        return false;
    for (int column = 0; column < int(mapping.size()); ++column) {
        const std::optional<QString>& entry = mapping[size_t(column)];
        if (!entry)
            continue;
        const bool identity = std::any_of(kind.matchKeys().begin(), kind.matchKeys().end(),
                                          [&](const QStringList& group) { return group.contains(*entry); });
        if (identity && column < cells.size() && !isBlankCell(cells[column]))
            return false;
    }
    return true;
}

bool isTotalRow(const models::ItemKind& kind, const CsvRow& cells, const ColumnMapping& mapping)
{
    return isTotalRow(kind, CsvRows{cells}.cells(0), mapping);
}

} // namespace services::csv
