#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/field_catalogue.h"
#include "app/models/item_kind.h"
#include "app/services/csv/column_matching.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/import_plan.h"
#include "app/services/csv/import_row_keys.h"
#include "app/util/clock.h"
#include "app/util/local_days.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// What the files of an import's planning share: a data row as read, and the plan's source, which
// is set up and gives the planned rows in import_planning.cpp, reads a row in
// import_row_reading.cpp, checks its values in import_row_checks.cpp and matches it with the
// file's other rows and the stored records in import_matching.cpp.
namespace services::csv {

inline bool isBlankCell(QStringView cell)
{
    return cell.trimmed().isEmpty();
}

// A row's byte in the plan: the action, whether it guessed a value, and why a duplicate is one.
enum RowMark : quint8 {
    kActionBits = 0x07,
    kInferredBit = 0x08,
    kSameIdBit = 0x10,       // duplicate: an earlier row carried its id
    kInCollectionBit = 0x20, // duplicate: the collection holds a record of its key
};

// Flags of a field in a row being read.
enum SlotFlag : quint8 { kHeld = 1, kRead = 2, kFilled = 4, kInferred = 8 };

// What one data row says once its cells are read, before it is compared with other rows.
struct RowReading {
    std::vector<data::Value> values; // per field; a value counts only while the field is held
    std::vector<quint8> flags;       // per field: SlotFlag
    QStringList errors;
    QStringList notes;
    std::optional<QString> id;
    const data::Record* existing = nullptr; // the record of the row's id
    bool updates = false;

    void reset(size_t fieldCount)
    {
        values.assign(fieldCount, data::Value());
        flags.assign(fieldCount, 0);
        errors.clear();
        notes.clear();
        id.reset();
        existing = nullptr;
        updates = false;
    }
    bool held(int field) const { return field >= 0 && (flags[size_t(field)] & kHeld); }
    data::Value value(int field) const { return held(field) ? values[size_t(field)] : data::Value(); }
    void set(int field, data::Value value, quint8 more = 0)
    {
        values[size_t(field)] = std::move(value);
        flags[size_t(field)] |= kHeld | more;
    }
    void drop(int field)
    {
        values[size_t(field)] = data::Value();
        flags[size_t(field)] &= quint8(~(kHeld | kRead));
    }
    bool any(SlotFlag flag) const
    {
        return std::any_of(flags.begin(), flags.end(), [flag](quint8 f) { return (f & flag) != 0; });
    }
};

// Everything a plan is made from, and what planning decided for each row: one byte a row, plus
// the collection record each duplicate of the collection matches. Reading a row again gives the
// same reading as during planning, so a row is made again from this alone.
class PlanSource {
public:
    PlanSource(const models::ItemKind& kind, CsvRows rows, ColumnMapping mapping,
               std::shared_ptr<const data::RecordList> existing, QSet<int> fillDown, bool inferTypes, Clock clock);

    void planAll();

    size_t size() const { return marks_.size(); }
    ImportAction action(size_t row) const { return ImportAction(marks_[row] & kActionBits); }
    bool hasInferred(size_t row) const { return marks_[row] & kInferredBit; }
    int count(ImportAction action) const { return counts_[size_t(action)]; }
    int inferredCount() const { return inferredCount_; }
    ImportRow make(size_t row) const;
    ImportRow written(size_t row) const;
    // The local days planning met, for the rows' writing to start from.
    const LocalDays& days() const { return days_; }
    void keepDays(const LocalDays& days) { days_ = days; }

private:
    // One column read for each row: the id, or a field (its position in fields_).
    struct ReadColumn {
        int column = 0;
        int field = -1;          // -1: the id column
        int fillHistory = -1;    // the column's entry in fillHistory_ when blanks are filled from above
    };

    enum class RowKind { blank, total, read };
    // What a row is read for: its plan and preview, with every check and note, or its writing,
    // which takes its values alone (its checks passed when it was planned).
    enum class ReadFor { plan, writing };

    RowKind read(size_t row, RowReading& r, ReadFor purpose = ReadFor::plan) const;
    std::optional<qsizetype> fillSource(int history, size_t row) const;
    std::optional<QString> idOf(CsvCells cells) const;
    data::Record recordOf(const RowReading& r, bool withDefaults) const;
    data::Record heldRecord(const RowReading& r) const;
    data::Record newRecord(const RowReading& r) const;
    data::Record mergedRecord(const RowReading& r) const;
    data::Value newValue(const RowReading& r, int field) const;
    void keepFillsThatApply(RowReading& r) const;
    void settleTrustAndCondition(RowReading& r) const;
    void fillNewRow(RowReading& r) const;
    void dropMaskedNumbers(RowReading& r) const;
    void checkIdentity(RowReading& r, const data::Record& merged) const;
    void checkRequired(RowReading& r, const data::Record& merged, ReadFor purpose) const;
    data::Record changesOf(const RowReading& r) const;
    void newKey(QString& key, const RowReading& r) const;
    void newRowKey(QString& key, const RowReading& r) const;
    QString updatedKey(const RowReading& r) const;
    QStringList labels(const RowReading& r, SlotFlag flag) const;
    QStringList labels(const data::Record& changes) const;
    QSet<QString> keysWith(const RowReading& r, SlotFlag flag) const;
    void mark(size_t row, ImportAction action, quint8 more = 0);

    const models::ItemKind& kind_;
    const models::FieldList fields_;
    const CsvRows rows_;
    const ColumnMapping mapping_;
    const std::shared_ptr<const data::RecordList> existing_;
    const bool inferTypes_;
    const Clock clock_;
    const bool legacyOptics_;
    const bool ammo_;
    const KeyLayout keyLayout_;

    QHash<QString, int> fieldOf_;        // field key to position in fields_
    // The positions of the fields planning reads by name (-1: the kind has none).
    struct Known {
        int trustName, registeredTo, condition, conditionOther, firearmType, caliber, make, model, name, category;
        std::vector<int> masked;
    } known_{};
    std::vector<data::Value> defaults_;  // the kind's default per field
    std::vector<ReadColumn> readColumns_;
    std::vector<bool> groupMapped_;      // per match-key group: some column is matched to one of its fields
    std::vector<std::vector<int>> groupFields_; // per match-key group: the positions of its fields
    std::vector<bool> fieldMapped_;      // per field: some column is matched to it
    bool categoryMapped_ = false;
    bool checksReadMerged_ = false;      // a match-key or required field applies only to some records
    QHash<QString, qsizetype> existingById_;
    QHash<QString, qsizetype> existingByKey_;

    // Per filled-down column, the rows read so far whose cell there is not blank, in order.
    std::vector<std::vector<quint32>> fillHistory_;
    std::vector<quint8> marks_;
    QHash<quint32, quint32> collectionMatch_; // row to the index in existing_ of the record it repeats
    std::array<int, 7> counts_{};
    int inferredCount_ = 0;
    LocalDays days_;
};

} // namespace services::csv
