#include "app/services/csv/import_planning.h"

#include "app/data/record_keys.h"
#include "app/models/record_helpers.h"
#include "app/services/csv/cell_format.h"
#include "app/services/csv/cell_reading.h"
#include "app/services/masking.h"
#include "app/util/lenient_int.h"
#include "app/util/local_days.h"

#include <QHash>
#include <QMultiHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace services::csv {

namespace {

using data::Record;
using data::Value;
using models::FieldSpec;

const QString kName = QStringLiteral("name");
const QString kMake = QStringLiteral("make");
const QString kModel = QStringLiteral("model");
const QString kCategory = QStringLiteral("category");
const QString kOptic = QStringLiteral("Optic");
const QString kSerialNumber = QStringLiteral("serialNumber");
const QString kTrustName = QStringLiteral("trustName");
const QString kRegisteredTo = QStringLiteral("registeredTo");
const QString kCondition = QStringLiteral("condition");
const QString kConditionOther = QStringLiteral("conditionOther");
const QString kFirearmType = QStringLiteral("firearmType");
const QString kShotgun = QStringLiteral("Shotgun");
const QString kMaskPrefix = QStringLiteral("****");

// The fields of an ammunition lot's description, in key order.
const QStringList kLotKeyFields{
    "caliber", "brand",      "load",       "grain",     "packaging",  "lotNumber",   "notes",    "lotType",  "model",
    "spine",   "arrowLength", "headType", "shellLength", "shotLoadType", "shotSize", "shotWeightOz", "slugType",
};

bool isBlank(const Value& value)
{
    return value.isNull() || (value.isText() && value.text()->trimmed().isEmpty());
}

bool isBlankCell(QStringView cell)
{
    return cell.trimmed().isEmpty();
}

bool isAmmo(const models::ItemKind& kind)
{
    return kind.id() == models::ammoKind().id();
}

// An id the merge of backups can take: not blank and not a plain number (every id the program
// makes holds a "-"), so a record created from the file can be merged later.
bool isUsableId(const QString& id)
{
    static const QRegularExpression plainNumber(
        QStringLiteral("^\\s*(?:[+-]?[0-9]+|0[xX][0-9A-Fa-f]+)\\s*$"));
    return !id.trimmed().isEmpty() && (id.contains(u'-') || !plainNumber.match(id).hasMatch());
}

bool isConditionGrade(const QString& text)
{
    static const QSet<QString> grades = [] {
        const QStringList all = models::conditionChoicesFor({})
            + models::conditionChoicesFor({{QStringLiteral("antique"), true}});
        return QSet<QString>(all.begin(), all.end());
    }();
    return grades.contains(text);
}

bool mapsAny(const ColumnMapping& mapping, const QStringList& keys)
{
    return std::any_of(mapping.begin(), mapping.end(),
                       [&](const std::optional<QString>& entry) { return entry && keys.contains(*entry); });
}

// Appends the text trimmed and in lower case: the form every part of a key takes.
void appendKeyPart(QString& key, QStringView text)
{
    const QStringView part = text.trimmed();
    const qsizetype start = key.size();
    key += part;
    QChar* at = key.data() + start;
    QChar* const end = key.data() + key.size();
    for (; at != end; ++at) {
        const char16_t c = at->unicode();
        if (c >= 0x80) {
            // Case mapping beyond ASCII may change the length: the library does it.
            const QString lowered = part.toString().toLower();
            key.truncate(start);
            key += lowered;
            return;
        }
        if (c >= u'A' && c <= u'Z')
            *at = QChar(c + (u'a' - u'A'));
    }
}

void appendKeyPart(QString& key, const Value& value)
{
    if (const std::optional<QString> text = value.text())
        appendKeyPart(key, QStringView(*text));
    else if (!value.isNull())
        appendKeyPart(key, QStringView(value.toString()));
}

bool isWrittenAsText(models::FieldType type)
{
    switch (type) {
    case models::FieldType::integer:
    case models::FieldType::year:
    case models::FieldType::money:
    case models::FieldType::date:
    case models::FieldType::boolean:
        return false;
    default:
        return true;
    }
}

// formatCell of the value, appended trimmed and in lower case; a plain text without copies.
void appendCellKeyPart(QString& key, const FieldSpec& field, const Value& value)
{
    if (value.isNull())
        return;
    if (isWrittenAsText(field.type)) {
        const std::optional<QString> text = value.text();
        if (text && !needsGuard(*text)) {
            appendKeyPart(key, QStringView(*text));
            return;
        }
    }
    appendKeyPart(key, QStringView(formatCell(field, value)));
}

// Where the parts of a kind's natural key sit in its CSV fields (-1: not a field).
struct KeyLayout {
    int serial = -1;
    std::vector<int> lotFields;
};

int positionOf(const models::FieldList& fields, const QString& key)
{
    for (int i = 0; i < int(fields.size()); ++i) {
        if (fields[size_t(i)]->key == key)
            return i;
    }
    return -1;
}

KeyLayout keyLayout(const models::FieldList& fields)
{
    KeyLayout layout;
    layout.serial = positionOf(fields, kSerialNumber);
    for (const QString& key : kLotKeyFields)
        layout.lotFields.push_back(positionOf(fields, key));
    return layout;
}

// The natural key (naturalKey's rules) into key, cleared first. valueOf(key, position) gives the
// record's value of a field key, position being its place in fields (-1 when it is none).
template <class ValueOf>
void buildNaturalKey(QString& key, bool ammo, const models::FieldList& fields, const KeyLayout& layout,
                     const ValueOf& valueOf)
{
    key.clear();
    key += QStringLiteral("sn:");
    appendKeyPart(key, valueOf(kSerialNumber, layout.serial));
    if (key.size() > 3 && !QStringView(key).mid(3).startsWith(kMaskPrefix))
        return;
    key.clear();
    if (!ammo) {
        key += QStringLiteral("all:");
        for (int i = 0; i < int(fields.size()); ++i) {
            if (i > 0)
                key += u'|';
            appendCellKeyPart(key, *fields[size_t(i)], valueOf(fields[size_t(i)]->key, i));
        }
        return;
    }
    key += QStringLiteral("ammo:");
    for (int i = 0; i < int(kLotKeyFields.size()); ++i) {
        if (i > 0)
            key += u'|';
        appendKeyPart(key, valueOf(kLotKeyFields[i], layout.lotFields[size_t(i)]));
    }
}

// "all:" and every column's written text. valueAt(position) gives the value of fields[position].
template <class ValueAt>
void buildRowKey(QString& key, const models::FieldList& fields, const ValueAt& valueAt)
{
    key.clear();
    key += QStringLiteral("all:");
    for (int i = 0; i < int(fields.size()); ++i) {
        if (i > 0)
            key += u'|';
        appendCellKeyPart(key, *fields[size_t(i)], valueAt(i));
    }
}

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

// A row's byte in the plan: the action, whether it guessed a value, and why a duplicate is one.
enum RowMark : quint8 {
    kActionBits = 0x07,
    kInferredBit = 0x08,
    kSameIdBit = 0x10,       // duplicate: an earlier row carried its id
    kInCollectionBit = 0x20, // duplicate: the collection holds a record of its key
};

// Flags of a field in a row being read.
enum SlotFlag : quint8 { kHeld = 1, kRead = 2, kFilled = 4, kInferred = 8 };

} // namespace

// What one data row says once its cells are read, before it is compared with other rows.
struct RowReading {
    std::vector<Value> values;  // per field; a value counts only while the field is held
    std::vector<quint8> flags;  // per field: SlotFlag
    QStringList errors;
    QStringList notes;
    std::optional<QString> id;
    const Record* existing = nullptr; // the record of the row's id
    bool updates = false;

    void reset(size_t fieldCount)
    {
        values.assign(fieldCount, Value());
        flags.assign(fieldCount, 0);
        errors.clear();
        notes.clear();
        id.reset();
        existing = nullptr;
        updates = false;
    }
    bool held(int field) const { return field >= 0 && (flags[size_t(field)] & kHeld); }
    Value value(int field) const { return held(field) ? values[size_t(field)] : Value(); }
    void set(int field, Value value, quint8 more = 0)
    {
        values[size_t(field)] = std::move(value);
        flags[size_t(field)] |= kHeld | more;
    }
    void drop(int field)
    {
        values[size_t(field)] = Value();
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
    Record recordOf(const RowReading& r, bool withDefaults) const;
    Record heldRecord(const RowReading& r) const;
    Record newRecord(const RowReading& r) const;
    Record mergedRecord(const RowReading& r) const;
    Value newValue(const RowReading& r, int field) const;
    void keepFillsThatApply(RowReading& r) const;
    void settleTrustAndCondition(RowReading& r) const;
    void fillNewRow(RowReading& r) const;
    void dropMaskedNumbers(RowReading& r) const;
    void checkIdentity(RowReading& r, const Record& merged) const;
    void checkRequired(RowReading& r, const Record& merged, ReadFor purpose) const;
    Record changesOf(const RowReading& r) const;
    void newKey(QString& key, const RowReading& r) const;
    void newRowKey(QString& key, const RowReading& r) const;
    QString updatedKey(const RowReading& r) const;
    QStringList labels(const RowReading& r, SlotFlag flag) const;
    QStringList labels(const Record& changes) const;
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
    std::vector<Value> defaults_;        // the kind's default per field
    std::vector<ReadColumn> readColumns_;
    std::vector<int> identityColumns_;   // columns matched to a field of a match-key group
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

PlanSource::PlanSource(const models::ItemKind& kind, CsvRows rows, ColumnMapping mapping,
                       std::shared_ptr<const data::RecordList> existing, QSet<int> fillDown, bool inferTypes,
                       Clock clock)
    : kind_(kind), fields_(kind.csvFields()), rows_(std::move(rows)), mapping_(std::move(mapping)),
      existing_(existing ? std::move(existing) : std::make_shared<const data::RecordList>()),
      inferTypes_(inferTypes), clock_(std::move(clock)), legacyOptics_(isLegacyOpticsImport(kind, mapping_)),
      ammo_(isAmmo(kind)), keyLayout_(keyLayout(fields_))
{
    for (int i = 0; i < int(fields_.size()); ++i)
        fieldOf_.insert(fields_[size_t(i)]->key, i);
    defaults_.resize(fields_.size());
    for (const auto& [key, value] : kind_.defaults()) {
        // Every default of a kind is one of its CSV fields.
        if (const auto at = fieldOf_.constFind(key); at != fieldOf_.cend())
            defaults_[size_t(*at)] = value;
    }
    known_ = {fieldOf_.value(kTrustName, -1),     fieldOf_.value(kRegisteredTo, -1), fieldOf_.value(kCondition, -1),
              fieldOf_.value(kConditionOther, -1), fieldOf_.value(kFirearmType, -1),  fieldOf_.value(data::keys::caliber, -1),
              fieldOf_.value(kMake, -1),           fieldOf_.value(kModel, -1),        fieldOf_.value(kName, -1),
              fieldOf_.value(kCategory, -1),       {}};
    for (const QString& key : maskedKeys())
        known_.masked.push_back(fieldOf_.value(key, -1));
    fieldMapped_.assign(fields_.size(), false);
    for (int column = 0; column < int(mapping_.size()); ++column) {
        const std::optional<QString>& entry = mapping_[size_t(column)];
        if (!entry)
            continue;
        if (*entry == kIdKey) {
            readColumns_.push_back({column, -1, -1});
            continue;
        }
        const auto at = fieldOf_.constFind(*entry);
        if (at == fieldOf_.cend())
            continue;
        ReadColumn read{column, *at, -1};
        if (fillDown.contains(column)) {
            read.fillHistory = int(fillHistory_.size());
            fillHistory_.emplace_back();
        }
        readColumns_.push_back(read);
        fieldMapped_[size_t(*at)] = true;
        const bool identity = std::any_of(kind_.matchKeys().begin(), kind_.matchKeys().end(),
                                          [&](const QStringList& group) { return group.contains(*entry); });
        if (identity)
            identityColumns_.push_back(column);
    }
    for (const QStringList& group : kind_.matchKeys()) {
        groupMapped_.push_back(mapsAny(mapping_, group));
        std::vector<int>& positions = groupFields_.emplace_back();
        for (const QString& key : group) {
            const auto at = fieldOf_.constFind(key);
            if (at == fieldOf_.cend())
                continue;
            positions.push_back(*at);
            checksReadMerged_ = checksReadMerged_ || fields_[size_t(*at)]->appliesWhen;
        }
    }
    for (const FieldSpec* field : fields_)
        checksReadMerged_ = checksReadMerged_ || (field->required && field->appliesWhen);
    categoryMapped_ = mapsAny(mapping_, {kCategory});

    QString key;
    for (qsizetype i = 0; i < qsizetype(existing_->size()); ++i) {
        const Record& record = (*existing_)[size_t(i)];
        existingById_.insert(record.value(data::keys::id).toString(), i);
        if (data::isDeletedRow(record))
            continue;
        buildNaturalKey(key, ammo_, fields_, keyLayout_,
                        [&record](const QString& name, int) { return record.value(name); });
        if (!existingByKey_.contains(key))
            existingByKey_.insert(key, i);
    }
}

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

// A cell filled from above must suit its row: an arrow lot below a cartridge lot takes no calibre.
void PlanSource::keepFillsThatApply(RowReading& r) const
{
    bool anyConditional = false;
    for (int i = 0; i < int(fields_.size()); ++i)
        anyConditional = anyConditional || ((r.flags[size_t(i)] & kFilled) && fields_[size_t(i)]->appliesWhen);
    if (!anyConditional)
        return;
    const Record probe = mergedRecord(r);
    for (int i = 0; i < int(fields_.size()); ++i) {
        const FieldSpec& field = *fields_[size_t(i)];
        if (!(r.flags[size_t(i)] & kFilled) || field.appliesTo(probe))
            continue;
        r.values[size_t(i)] = parseCell(field, QStringView(), clock_).value;
        r.flags[size_t(i)] &= quint8(~kFilled);
    }
}

void PlanSource::settleTrustAndCondition(RowReading& r) const
{
    if (!isBlank(r.value(known_.trustName)) && r.value(known_.registeredTo).isNull())
        r.set(known_.registeredTo, QStringLiteral("Trust"), kRead);
    const std::optional<QString> text = r.value(known_.condition).text();
    if (text && !isConditionGrade(*text)) {
        r.set(known_.condition, QStringLiteral("Other"));
        if (isBlank(r.value(known_.conditionOther)))
            r.set(known_.conditionOther, *text, kRead);
    }
    if (r.any(kFilled))
        r.notes.append(QStringLiteral("Filled from above: ") + labels(r, kFilled).join(QStringLiteral(", ")));
}

void PlanSource::fillNewRow(RowReading& r) const
{
    if (legacyOptics_) {
        QStringList parts;
        for (const int field : {known_.make, known_.model}) {
            const QString part = r.value(field).toString().trimmed();
            if (!part.isEmpty())
                parts.append(part);
        }
        r.set(known_.name, parts.isEmpty() ? kOptic : parts.join(u' '));
        if (!categoryMapped_)
            r.set(known_.category, kOptic);
    }
    if (inferTypes_ && kind_.id() == models::firearmKind().id() && isBlank(r.value(known_.firearmType))
        && models::isGaugeCaliber(r.value(known_.caliber))) {
        r.set(known_.firearmType, kShotgun, kRead | kInferred);
        r.notes.append(QStringLiteral("Type inferred: Shotgun (from caliber)"));
    }
}

void PlanSource::dropMaskedNumbers(RowReading& r) const
{
    for (const int field : known_.masked) {
        const std::optional<QString> text = r.value(field).text();
        if (!text || !text->startsWith(kMaskPrefix))
            continue;
        if (r.updates) {
            r.drop(field);
        } else {
            r.set(field, Value());
            r.notes.append(QStringLiteral("Masked number left blank"));
        }
    }
}

void PlanSource::checkIdentity(RowReading& r, const Record& merged) const
{
    for (size_t g = 0; g < kind_.matchKeys().size(); ++g) {
        if (r.updates && !groupMapped_[g])
            continue;
        bool applies = false;
        bool allBlank = true;
        for (const int field : groupFields_[g]) {
            applies = applies || fields_[size_t(field)]->appliesTo(merged);
            allBlank = allBlank && isBlank(r.value(field));
        }
        if (applies && allBlank) {
            QStringList groupLabels;
            for (const int field : groupFields_[g])
                groupLabels.append(fields_[size_t(field)]->label);
            r.errors.append(groupLabels.join(QStringLiteral(" or ")) + QStringLiteral(" is required"));
        }
    }
}

void PlanSource::checkRequired(RowReading& r, const Record& merged, ReadFor purpose) const
{
    for (int i = 0; i < int(fields_.size()); ++i) {
        const FieldSpec& field = *fields_[size_t(i)];
        if (!field.required || !isBlank(r.value(i)))
            continue;
        if (r.updates) {
            // A blank cell never clears a required field.
            if (fieldMapped_[size_t(i)])
                r.drop(i);
            continue;
        }
        if (field.type == models::FieldType::text || field.type == models::FieldType::choiceOrOther
            || field.type == models::FieldType::choice || field.type == models::FieldType::multiline)
            r.set(i, QString());
        else
            r.drop(i); // a number keeps the kind's default (a lot's quantity 0)
        if (purpose == ReadFor::plan && field.appliesTo(merged))
            r.notes.append(field.label + QStringLiteral(" missing"));
    }
}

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

QStringList PlanSource::labels(const RowReading& r, SlotFlag flag) const
{
    QStringList out;
    for (int i = 0; i < int(fields_.size()); ++i) {
        if (r.flags[size_t(i)] & flag)
            out.append(fields_[size_t(i)]->label);
    }
    return out;
}

QStringList PlanSource::labels(const Record& changes) const
{
    QStringList out;
    for (const FieldSpec* field : fields_) {
        if (changes.contains(field->key))
            out.append(field->label);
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

ImportRow PlanSource::make(size_t index) const
{
    ImportRow row;
    row.rowNumber = int(index) + 2;
    row.action = action(index);
    if (row.action == ImportAction::blank) {
        row.messages = {QStringLiteral("Blank row")};
        return row;
    }
    if (row.action == ImportAction::skipped) {
        row.messages = {QStringLiteral("Looks like a total row")};
        return row;
    }
    RowReading r;
    read(index, r);
    const quint8 mark = marks_[index];
    switch (row.action) {
    case ImportAction::error:
        row.messages = r.errors + r.notes;
        row.values = heldRecord(r);
        row.id = r.id;
        row.filledFromAbove = keysWith(r, kFilled);
        return row;
    case ImportAction::duplicate:
        if (mark & kSameIdBit) {
            row.messages = {QStringLiteral("Same ID as an earlier row in this file")};
            row.values = heldRecord(r);
        } else if (mark & kInCollectionBit) {
            const Record& match = (*existing_)[collectionMatch_.value(quint32(index))];
            row.messages = {QStringLiteral("Already in your collection (") + kind_.titleOf(match) + u')'};
            row.values = newRecord(r);
        } else {
            row.messages = {QStringLiteral("Same as an earlier row in this file")};
            row.values = newRecord(r);
        }
        return row;
    case ImportAction::update:
    case ImportAction::unchanged: {
        row.id = r.id;
        row.filledFromAbove = keysWith(r, kFilled);
        const Record changes = changesOf(r);
        if (changes.isEmpty()) {
            row.messages = QStringList{QStringLiteral("Already up to date")} + r.notes;
            row.values = *r.existing;
        } else {
            row.messages = QStringList{QStringLiteral("Changes: ") + labels(changes).join(QStringLiteral(", "))} + r.notes;
            row.values = changes;
        }
        return row;
    }
    default:
        break;
    }
    row.values = newRecord(r);
    row.messages = r.notes;
    row.filledFromAbove = keysWith(r, kFilled);
    row.inferred = keysWith(r, kInferred);
    if (r.existing) {
        row.messages.append(QStringLiteral("Was deleted before; added again as a new item"));
    } else if (r.id && isUsableId(*r.id)) {
        row.id = r.id;
    } else if (r.id) {
        row.messages.append(QStringLiteral("New ID given (the file's ID was not usable)"));
    }
    return row;
}

// The row as make() gives it where it is written; the rest of what make() gives is left out.
ImportRow PlanSource::written(size_t index) const
{
    ImportRow row;
    row.rowNumber = int(index) + 2;
    row.action = action(index);
    if (row.action != ImportAction::create && row.action != ImportAction::update)
        return row;
    RowReading r;
    read(index, r, ReadFor::writing);
    if (row.action == ImportAction::update) {
        row.id = r.id;
        Record changes = changesOf(r);
        row.values = changes.isEmpty() ? *r.existing : std::move(changes);
        return row;
    }
    row.values = newRecord(r);
    if (!r.existing && r.id && isUsableId(*r.id))
        row.id = r.id;
    return row;
}

PlannedRows::PlannedRows(std::shared_ptr<const PlanSource> source) : source_(std::move(source)) {}

size_t PlannedRows::size() const
{
    return source_ ? source_->size() : 0;
}

const ImportRow PlannedRows::operator[](size_t index) const
{
    return source_->make(index);
}

const ImportRow PlannedRows::at(size_t index) const
{
    if (index >= size())
        throw std::out_of_range("There is no planned row at that position.");
    return source_->make(index);
}

const ImportRow PlannedRows::written(size_t index) const
{
    return source_->written(index);
}

const LocalDays& PlannedRows::localDays() const
{
    static const LocalDays none;
    return source_ ? source_->days() : none;
}

ImportAction PlannedRows::action(size_t index) const
{
    return source_->action(index);
}

bool PlannedRows::hasInferred(size_t index) const
{
    return source_->hasInferred(index);
}

int PlannedRows::count(ImportAction action) const
{
    return source_ ? source_->count(action) : 0;
}

int PlannedRows::inferredCount() const
{
    return source_ ? source_->inferredCount() : 0;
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

QString naturalKey(const models::ItemKind& kind, const data::Record& record)
{
    const models::FieldList fields = kind.csvFields();
    QString key;
    buildNaturalKey(key, isAmmo(kind), fields, keyLayout(fields),
                    [&record](const QString& name, int) { return record.value(name); });
    return key;
}

bool isLegacyOpticsImport(const models::ItemKind& kind, const ColumnMapping& mapping)
{
    return kind.id() == models::accessoryKind().id() && !mapsAny(mapping, {kName}) && mapsAny(mapping, {kMake, kModel});
}

ImportPlan planImport(const models::ItemKind& kind, const CsvRows& rows, const ColumnMapping& mapping,
                      std::shared_ptr<const data::RecordList> existing, const QSet<int>& fillDown, bool inferTypes,
                      const Clock& clock)
{
    const JobLocalDays localDays;
    auto source = std::make_shared<PlanSource>(kind, rows, mapping, std::move(existing), fillDown, inferTypes, clock);
    source->planAll();
    source->keepDays(localDays.days());
    return ImportPlan{PlannedRows(std::move(source))};
}

} // namespace services::csv
