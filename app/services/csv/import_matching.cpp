// Matching each data row of an import: with the stored record of its id, with the collection's
// records by natural key, and with the file's earlier rows by id, natural key and row key. What
// it decides is the row's byte in the plan.
#include "app/services/csv/import_plan_source.h"

#include "app/services/csv/cell_format.h"
#include "app/services/csv/import_planning.h"

#include <QMultiHash>

namespace services::csv {

namespace {

using data::Record;
using models::FieldSpec;

// Texts met so far in a run over the rows, kept as hashes with a reference to where each came
// from; a hash met again is checked against the text it stands for, so two different texts never
// count as one. Costs a few bytes per text, whatever its length.
class MetTexts {
public:
    // Adds the text; true when it had been met before. textOf gives the text of a reference.
    template <class TextOf>
    bool add(QStringView text, quint32 reference, const TextOf& textOf)
    {
        if (contains(text, textOf))
            return true;
        refs_.insert(qHash(text), reference);
        return false;
    }

    template <class TextOf>
    bool contains(QStringView text, const TextOf& textOf) const
    {
        const size_t hash = qHash(text);
        for (auto it = refs_.constFind(hash); it != refs_.cend() && it.key() == hash; ++it) {
            if (textOf(it.value()) == text)
                return true;
        }
        return false;
    }

private:
    QMultiHash<size_t, quint32> refs_;
};

} // namespace

// The fields read whose written text differs from the stored record's, in field order.
Record PlanSource::changesOf(const RowReading& r) const
{
    Record changes;
    for (int i = 0; i < int(fields_.size()); ++i) {
        const FieldSpec& field = *fields_[size_t(i)];
        if ((r.flags[size_t(i)] & (kHeld | kRead)) != (kHeld | kRead))
            continue;
        if (formatCell(field, r.values[size_t(i)]) != formatCell(field, r.existing->value(field.key)))
            changes.set(field.key, r.values[size_t(i)]);
    }
    return changes;
}

void PlanSource::newKey(QString& key, const RowReading& r) const
{
    buildNaturalKey(key, ammo_, fields_, keyLayout_, [&](const QString&, int field) { return newValue(r, field); });
}

void PlanSource::newRowKey(QString& key, const RowReading& r) const
{
    buildRowKey(key, fields_, [&](int field) { return newValue(r, field); });
}

QString PlanSource::updatedKey(const RowReading& r) const
{
    Record updated = *r.existing;
    for (const auto& [key, value] : changesOf(r))
        updated.set(key, value);
    return naturalKey(kind_, updated);
}

void PlanSource::mark(size_t row, ImportAction action, quint8 more)
{
    marks_[row] = quint8(action) | more;
    ++counts_[size_t(action)];
    if (more & kInferredBit)
        ++inferredCount_;
}

void PlanSource::planAll()
{
    marks_.assign(size_t(rows_.size()), 0);
    // What the rows met so far carried: ids, natural keys (of new records, and of stored records
    // as updated) and row keys. A reference is a row; for natural keys the low bit tells an
    // updated stored record.
    MetTexts ids;
    MetTexts keys;
    MetTexts rowKeys;
    RowReading earlier;
    QString earlierKey;
    const auto idOfRow = [&](quint32 row) { return idOf(rows_.cells(row)).value_or(QString()); };
    const auto keyOf = [&](quint32 reference) {
        read(reference >> 1, earlier);
        if (reference & 1)
            return updatedKey(earlier);
        newKey(earlierKey, earlier);
        return earlierKey;
    };
    const auto rowKeyOf = [&](quint32 row) {
        read(row, earlier);
        newRowKey(earlierKey, earlier);
        return earlierKey;
    };

    RowReading r;
    QString key;
    QString rowKey;
    for (size_t row = 0; row < marks_.size(); ++row) {
        const RowKind kind = read(row, r);
        if (kind == RowKind::blank) {
            mark(row, ImportAction::blank);
            continue;
        }
        if (kind == RowKind::total) {
            mark(row, ImportAction::skipped);
            continue;
        }
        const CsvCells cells = rows_.cells(qsizetype(row));
        for (const ReadColumn& read : readColumns_) {
            if (read.fillHistory >= 0 && !isBlankCell(cells.value(read.column)))
                fillHistory_[size_t(read.fillHistory)].push_back(quint32(row));
        }
        if (!r.errors.isEmpty()) {
            mark(row, ImportAction::error);
            continue;
        }
        if (r.id && ids.add(*r.id, quint32(row), idOfRow)) {
            mark(row, ImportAction::duplicate, kSameIdBit);
            continue;
        }
        if (r.updates) {
            keys.add(updatedKey(r), quint32(row << 1 | 1), keyOf);
            mark(row, changesOf(r).isEmpty() ? ImportAction::unchanged : ImportAction::update);
            continue;
        }
        newKey(key, r);
        if (const auto at = existingByKey_.constFind(key); at != existingByKey_.cend()) {
            collectionMatch_.insert(quint32(row), quint32(*at));
            mark(row, ImportAction::duplicate, kInCollectionBit);
            continue;
        }
        bool repeat = false;
        if (keys.contains(key, keyOf) && (key.startsWith(QStringLiteral("sn:")) || !ammo_)) {
            repeat = true;
        } else {
            newRowKey(rowKey, r);
            repeat = rowKeys.add(rowKey, quint32(row), rowKeyOf);
        }
        keys.add(key, quint32(row << 1), keyOf);
        if (repeat)
            mark(row, ImportAction::duplicate);
        else
            mark(row, ImportAction::create, r.any(kInferred) ? kInferredBit : 0);
    }
}

} // namespace services::csv
