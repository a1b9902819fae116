/*
 * Sets up a plan's source and turns each planned row back into an ImportRow when it is asked for.
 * The constructor resolves field keys, mapped columns and stored records into positions and
 * lookups, and planAll() then gives each row its mark. No finished rows are kept: make() and
 * written() read the row's cells again and let the mark decide what to build from them.
 * PlannedRows passes calls on to the shared source, so a plan stays usable only while the item
 * kind, held by reference, is alive.
 */
#include "app/services/csv/import_planning.h"

#include "app/data/record_keys.h"
#include "app/services/csv/import_plan_source.h"
#include "app/services/masking.h"
#include "app/util/local_days.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace services::csv {

namespace {

using data::Record;
using models::FieldSpec;

const QString kName = QStringLiteral("name");
const QString kMake = QStringLiteral("make");
const QString kModel = QStringLiteral("model");
const QString kCategory = QStringLiteral("category");
const QString kTrustName = QStringLiteral("trustName");
const QString kRegisteredTo = QStringLiteral("registeredTo");
const QString kCondition = QStringLiteral("condition");
const QString kConditionOther = QStringLiteral("conditionOther");
const QString kFirearmType = QStringLiteral("firearmType");

// An id the merge of backups can take: not blank and not a plain number (every id the program
// makes holds a "-"), so a record created from the file can be merged later.
bool isUsableId(const QString& id)
{
    // A "-" settles the matter before this pattern is tried, so it decides only for ids without
    // one: "17", "+5" and "0x1F" are refused, "AB12" is taken.
    static const QRegularExpression plainNumber(
        QStringLiteral("^\\s*(?:[+-]?[0-9]+|0[xX][0-9A-Fa-f]+)\\s*$"));
    return !id.trimmed().isEmpty() && (id.contains(u'-') || !plainNumber.match(id).hasMatch());
}

bool mapsAny(const ColumnMapping& mapping, const QStringList& keys)
{
    return std::any_of(mapping.begin(), mapping.end(),
                       [&](const std::optional<QString>& entry) { return entry && keys.contains(*entry); });
}

} // namespace

// Members are initialised in the order the class declares them, and this list relies on it:
// legacyOptics_ reads mapping_, not the parameter already moved from, and keyLayout_ needs
// fields_. A null existing becomes an empty list, so later code can dereference existing_ without
// a test.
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
    // The values follow the order of Known's members. All are ints, so a swapped pair would still
    // compile and make the checks read the wrong field.
    known_ = {fieldOf_.value(kTrustName, -1),     fieldOf_.value(kRegisteredTo, -1), fieldOf_.value(kCondition, -1),
              fieldOf_.value(kConditionOther, -1), fieldOf_.value(kFirearmType, -1),  fieldOf_.value(data::keys::caliber, -1),
              fieldOf_.value(kMake, -1),           fieldOf_.value(kModel, -1),        fieldOf_.value(kName, -1),
              fieldOf_.value(kCategory, -1),       {}};
    // A masked key the kind lacks is stored as -1; RowReading::value() answers that with a default
    // Value instead of indexing.
    for (const QString& key : maskedKeys())
        known_.masked.push_back(fieldOf_.value(key, -1));
    fieldMapped_.assign(fields_.size(), false);
    for (int column = 0; column < int(mapping_.size()); ++column) {
        const std::optional<QString>& entry = mapping_[size_t(column)];
        if (!entry)
            continue;
        // The id column leaves the loop before fillDown is looked at, so a blank id is never
        // filled from the row above.
        if (*entry == kIdKey) {
            readColumns_.push_back({column, -1, -1});
            continue;
        }
        const auto at = fieldOf_.constFind(*entry);
        if (at == fieldOf_.cend())
            continue;
        ReadColumn read{column, *at, -1};
        if (fillDown.contains(column)) {
            // The index is taken before the entry is added: the first filled column gets 0, the
            // second 1.
            read.fillHistory = int(fillHistory_.size());
            fillHistory_.emplace_back();
        }
        readColumns_.push_back(read);
        fieldMapped_[size_t(*at)] = true;
    }
    for (const QStringList& group : kind_.matchKeys()) {
        groupMapped_.push_back(mapsAny(mapping_, group));
        // A group gets its entry even when none of its keys is a field, because checkIdentity()
        // uses one index for matchKeys(), groupMapped_ and groupFields_.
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
        // Deleted records are found by id but not by key: make() can then tell that a row's record
        // was deleted before, while a deleted record does not turn a new row into a duplicate. For
        // a repeated id the last record wins.
        existingById_.insert(record.value(data::keys::id).toString(), i);
        if (data::isDeletedRow(record))
            continue;
        buildNaturalKey(key, ammo_, fields_, keyLayout_,
                        [&record](const QString& name, int) { return record.value(name); });
        // Of several records with the same key the first one stays, so a duplicate row is reported
        // against the earliest in the list.
        if (!existingByKey_.contains(key))
            existingByKey_.insert(key, i);
    }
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

ImportRow PlanSource::make(size_t index) const
{
    ImportRow row;
    // Index 0 is shown as row 2, since counting starts at one and the header is row 1.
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
    // Reading the row again says nothing about other rows or how a match was found; only the mark
    // remembers that.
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
            // Each row marked kInCollectionBit needs its entry in collectionMatch_: value() gives
            // 0 for a missing one, which would name the first record as the match.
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
        // The changes are worked out again rather than stored. Both actions need r.existing, which
        // is dereferenced when nothing differs and the whole stored record is shown.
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
    // Rows to be created arrive here; the switch has returned for the others.
    row.values = newRecord(r);
    row.messages = r.notes;
    row.filledFromAbove = keysWith(r, kFilled);
    row.inferred = keysWith(r, kInferred);
    // A created row whose id still finds a record belongs to a deleted one. It gets no row.id,
    // just like a row with an unusable id, and the message explains the new item.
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
    // Other actions write nothing, so they carry only their number and action and their cells are
    // not read.
    if (row.action != ImportAction::create && row.action != ImportAction::update)
        return row;
    RowReading r;
    read(index, r, ReadFor::writing);
    if (row.action == ImportAction::update) {
        row.id = r.id;
        Record changes = changesOf(r);
        // An update without differences yields the full stored record, as in make(). The changes
        // are moved only on the branch where they are not empty.
        row.values = changes.isEmpty() ? *r.existing : std::move(changes);
        return row;
    }
    row.values = newRecord(r);
    // This must keep to the id rule in make(), or the saved record would get another id than the
    // preview showed.
    if (!r.existing && r.id && isUsableId(*r.id))
        row.id = r.id;
    return row;
}

PlannedRows::PlannedRows(std::shared_ptr<const PlanSource> source) : source_(std::move(source)) {}

size_t PlannedRows::size() const
{
    return source_ ? source_->size() : 0;
}

// The index must be below size(); neither it nor the source is checked here. Each call builds a
// new row, so a caller that needs several of its parts should hold on to the result.
const ImportRow PlannedRows::operator[](size_t index) const
{
    return source_->make(index);
}

const ImportRow PlannedRows::at(size_t index) const
{
    // Without a source size() is 0, so any index throws here before source_ is dereferenced.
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
    // The function returns a reference, so the empty answer has to outlive the call.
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

bool isLegacyOpticsImport(const models::ItemKind& kind, const ColumnMapping& mapping)
{
    return kind.id() == models::accessoryKind().id() && !mapsAny(mapping, {kName}) && mapsAny(mapping, {kMake, kModel});
}

ImportPlan planImport(const models::ItemKind& kind, const CsvRows& rows, const ColumnMapping& mapping,
                      std::shared_ptr<const data::RecordList> existing, const QSet<int>& fillDown, bool inferTypes,
                      const Clock& clock)
{
    // This must exist before planning starts and last until keepDays() has copied its days into
    // the source, after planAll(). The source is changed only up to that point; PlannedRows then
    // holds it as const.
    const JobLocalDays localDays;
    auto source = std::make_shared<PlanSource>(kind, rows, mapping, std::move(existing), fillDown, inferTypes, clock);
    source->planAll();
    source->keepDays(localDays.days());
    return ImportPlan{PlannedRows(std::move(source))};
}

} // namespace services::csv
