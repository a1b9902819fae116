#include "app/services/csv/import_planning.h"

#include "app/data/record_keys.h"
#include "app/models/record_helpers.h"
#include "app/services/csv/cell_format.h"
#include "app/services/csv/cell_reading.h"
#include "app/services/masking.h"
#include "app/util/lenient_int.h"

#include <QHash>
#include <QRegularExpression>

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

bool isBlankCell(const QString& cell)
{
    return cell.trimmed().isEmpty();
}

bool isAmmo(const models::ItemKind& kind)
{
    return kind.id() == models::ammoKind().id();
}

QString keyPart(const Value& value)
{
    return value.toString().trimmed().toLower();
}

// Overlays every entry of top onto base.
Record overlaid(Record base, const Record& top)
{
    if (base.isEmpty())
        return top;
    for (const auto& [key, value] : top)
        base.set(key, value);
    return base;
}

// The kind's defaults with the values over them (the defaults are few, the values many).
Record withDefaults(const models::ItemKind& kind, Record values)
{
    for (const auto& [key, value] : kind.defaults()) {
        if (!values.contains(key))
            values.set(key, value);
    }
    return values;
}

// "all:" and every column's written text.
QString rowKey(const models::FieldList& fields, const Record& record)
{
    QStringList parts;
    for (const FieldSpec* field : fields)
        parts.append(formatCell(*field, record.value(field->key)).trimmed().toLower());
    return QStringLiteral("all:") + parts.join(u'|');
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
    return models::conditionChoicesFor({}).contains(text)
        || models::conditionChoicesFor({{QStringLiteral("antique"), true}}).contains(text);
}

bool mapsAny(const ColumnMapping& mapping, const QStringList& keys)
{
    return std::any_of(mapping.begin(), mapping.end(),
                       [&](const std::optional<QString>& entry) { return entry && keys.contains(*entry); });
}

ImportRow passedOver(int rowNumber, ImportAction action, const QString& message)
{
    ImportRow row;
    row.rowNumber = rowNumber;
    row.action = action;
    row.messages = {message};
    return row;
}

// The run over the rows of one file: what it has met so far.
class Planner {
public:
    Planner(const models::ItemKind& kind, const ColumnMapping& mapping, const data::RecordList& existing,
            const QSet<int>& fillDown, bool inferTypes, const Clock& clock)
        : kind_(kind), fields_(kind.csvFields()), mapping_(mapping), fillDown_(fillDown), inferTypes_(inferTypes),
          clock_(clock), legacyOptics_(isLegacyOpticsImport(kind, mapping))
    {
        for (const FieldSpec* field : fields_)
            byField_.insert(field->key, field);
        for (const Record& record : existing) {
            byId_.insert(record.value(data::keys::id).toString(), record);
            if (!data::isDeletedRow(record)) {
                const QString key = naturalKey(kind_, record);
                if (!byKey_.contains(key))
                    byKey_.insert(key, record);
            }
        }
    }

    ImportRow plan(const CsvRow& cells, int rowNumber);

private:
    // What reading one row gathers before the decision.
    struct Reading {
        Record values;
        QSet<QString> readFields;
        QStringList errors;
        QStringList notes;
        std::optional<QString> id;
        QSet<QString> filledFromAbove;
        QSet<QString> inferred;
    };

    void read(const CsvRow& cells, Reading& r);
    void keepFillsThatApply(Reading& r, const std::optional<Record>& existing) const;
    void settleTrustAndCondition(Reading& r) const;
    void fillNewRow(Reading& r) const;
    void dropMaskedNumbers(Reading& r, bool updates) const;
    void checkIdentity(Reading& r, const Record& merged, bool updates) const;
    void checkRequired(Reading& r, const Record& merged, bool updates) const;
    ImportRow decide(Reading& r, const std::optional<Record>& existing, bool updates);
    QStringList labels(const QSet<QString>& keys) const;

    const models::ItemKind& kind_;
    const models::FieldList fields_;
    const ColumnMapping& mapping_;
    const QSet<int>& fillDown_;
    const bool inferTypes_;
    const Clock& clock_;
    const bool legacyOptics_;
    QHash<QString, const FieldSpec*> byField_;
    QHash<QString, Record> byId_;
    QHash<QString, Record> byKey_;
    QSet<QString> idsMet_;
    QSet<QString> keysMet_;
    QSet<QString> rowKeysMet_;
    QHash<int, QString> lastNonBlank_;
};

QStringList Planner::labels(const QSet<QString>& keys) const
{
    QStringList out;
    for (const FieldSpec* field : fields_) {
        if (keys.contains(field->key))
            out.append(field->label);
    }
    return out;
}

void Planner::read(const CsvRow& cells, Reading& r)
{
    for (int column = 0; column < int(mapping_.size()); ++column) {
        const std::optional<QString>& entry = mapping_[size_t(column)];
        if (!entry)
            continue;
        QString cell = column < cells.size() ? cells[column] : QString();
        if (*entry == kIdKey) {
            const QString id = unguard(cell.trimmed());
            if (!id.isEmpty())
                r.id = id;
            continue;
        }
        const FieldSpec* field = byField_.value(*entry);
        if (!field)
            continue;
        if (fillDown_.contains(column)) {
            if (!isBlankCell(cell)) {
                lastNonBlank_.insert(column, cell);
            } else if (lastNonBlank_.contains(column)) {
                cell = lastNonBlank_.value(column);
                r.filledFromAbove.insert(field->key);
            }
        }
        const CellResult result = parseCell(*field, cell, clock_);
        if (result.error)
            r.notes.append(*result.error + QStringLiteral(" - left empty"));
        r.readFields.insert(field->key);
        r.values.set(field->key, result.value);
    }
}

// A cell filled from above must suit its row: an arrow lot below a cartridge lot takes no calibre.
void Planner::keepFillsThatApply(Reading& r, const std::optional<Record>& existing) const
{
    if (r.filledFromAbove.isEmpty())
        return;
    const Record probe = existing ? overlaid(withDefaults(kind_, *existing), r.values) : withDefaults(kind_, r.values);
    const QSet<QString> filled = r.filledFromAbove;
    for (const QString& key : filled) {
        const FieldSpec* field = byField_.value(key);
        if (field->appliesTo(probe))
            continue;
        r.values.set(key, parseCell(*field, QString(), clock_).value);
        r.filledFromAbove.remove(key);
    }
}

void Planner::settleTrustAndCondition(Reading& r) const
{
    if (!isBlank(r.values.value(kTrustName)) && r.values.value(kRegisteredTo).isNull()) {
        r.values.set(kRegisteredTo, QStringLiteral("Trust"));
        r.readFields.insert(kRegisteredTo);
    }
    const std::optional<QString> condition = r.values.value(kCondition).text();
    if (condition && !isConditionGrade(*condition)) {
        r.values.set(kCondition, QStringLiteral("Other"));
        if (isBlank(r.values.value(kConditionOther))) {
            r.values.set(kConditionOther, *condition);
            r.readFields.insert(kConditionOther);
        }
    }
    if (!r.filledFromAbove.isEmpty())
        r.notes.append(QStringLiteral("Filled from above: ") + labels(r.filledFromAbove).join(QStringLiteral(", ")));
}

void Planner::fillNewRow(Reading& r) const
{
    if (legacyOptics_) {
        QStringList parts;
        for (const QString& key : {kMake, kModel}) {
            const QString part = r.values.value(key).toString().trimmed();
            if (!part.isEmpty())
                parts.append(part);
        }
        r.values.set(kName, parts.isEmpty() ? kOptic : parts.join(u' '));
        if (!mapsAny(mapping_, {kCategory}))
            r.values.set(kCategory, kOptic);
    }
    if (inferTypes_ && kind_.id() == models::firearmKind().id() && isBlank(r.values.value(kFirearmType))
        && models::isGaugeCaliber(r.values.value(data::keys::caliber))) {
        r.values.set(kFirearmType, kShotgun);
        r.readFields.insert(kFirearmType);
        r.inferred.insert(kFirearmType);
        r.notes.append(QStringLiteral("Type inferred: Shotgun (from caliber)"));
    }
}

void Planner::dropMaskedNumbers(Reading& r, bool updates) const
{
    for (const QString& key : maskedKeys()) {
        const std::optional<QString> text = r.values.value(key).text();
        if (!text || !text->startsWith(kMaskPrefix))
            continue;
        if (updates) {
            r.values.remove(key);
            r.readFields.remove(key);
        } else {
            r.values.set(key, Value());
            r.notes.append(QStringLiteral("Masked number left blank"));
        }
    }
}

void Planner::checkIdentity(Reading& r, const Record& merged, bool updates) const
{
    for (const QStringList& group : kind_.matchKeys()) {
        if (updates && !mapsAny(mapping_, group))
            continue;
        bool applies = false;
        bool allBlank = true;
        QStringList groupLabels;
        for (const QString& key : group) {
            const FieldSpec* field = byField_.value(key);
            if (!field)
                continue;
            applies = applies || field->appliesTo(merged);
            allBlank = allBlank && isBlank(r.values.value(key));
            groupLabels.append(field->label);
        }
        if (applies && allBlank)
            r.errors.append(groupLabels.join(QStringLiteral(" or ")) + QStringLiteral(" is required"));
    }
}

void Planner::checkRequired(Reading& r, const Record& merged, bool updates) const
{
    for (const FieldSpec* field : fields_) {
        if (!field->required || !isBlank(r.values.value(field->key)))
            continue;
        if (updates) {
            // A blank cell never clears a required field.
            if (mapsAny(mapping_, {field->key})) {
                r.values.remove(field->key);
                r.readFields.remove(field->key);
            }
            continue;
        }
        if (field->type == models::FieldType::text || field->type == models::FieldType::choiceOrOther
            || field->type == models::FieldType::choice || field->type == models::FieldType::multiline)
            r.values.set(field->key, QString());
        else
            r.values.remove(field->key); // a number keeps the kind's default (a lot's quantity 0)
        if (field->appliesTo(merged))
            r.notes.append(field->label + QStringLiteral(" missing"));
    }
}

ImportRow Planner::decide(Reading& r, const std::optional<Record>& existing, bool updates)
{
    ImportRow row;
    if (!r.errors.isEmpty()) {
        row.action = ImportAction::error;
        row.messages = r.errors + r.notes;
        row.values = r.values;
        row.id = r.id;
        row.filledFromAbove = r.filledFromAbove;
        return row;
    }
    if (r.id) {
        if (idsMet_.contains(*r.id)) {
            row.action = ImportAction::duplicate;
            row.messages = {QStringLiteral("Same ID as an earlier row in this file")};
            row.values = r.values;
            return row;
        }
        idsMet_.insert(*r.id);
    }
    if (updates) {
        Record changes;
        for (const FieldSpec* field : fields_) {
            if (r.readFields.contains(field->key)
                && formatCell(*field, r.values.value(field->key)) != formatCell(*field, existing->value(field->key)))
                changes.set(field->key, r.values.value(field->key));
        }
        keysMet_.insert(naturalKey(kind_, overlaid(*existing, changes)));
        row.id = r.id;
        row.filledFromAbove = r.filledFromAbove;
        if (changes.isEmpty()) {
            row.action = ImportAction::unchanged;
            row.messages = QStringList{QStringLiteral("Already up to date")} + r.notes;
            row.values = *existing;
        } else {
            row.action = ImportAction::update;
            QSet<QString> changed;
            for (const auto& [key, value] : changes)
                changed.insert(key);
            row.messages = QStringList{QStringLiteral("Changes: ") + labels(changed).join(QStringLiteral(", "))} + r.notes;
            row.values = changes;
        }
        return row;
    }

    const Record record = withDefaults(kind_, r.values);
    const QString key = naturalKey(kind_, record);
    row.values = record;
    if (byKey_.contains(key)) {
        row.action = ImportAction::duplicate;
        row.messages = {QStringLiteral("Already in your collection (") + kind_.titleOf(byKey_.value(key)) + u')'};
        return row;
    }
    bool repeat = false;
    if (keysMet_.contains(key) && (key.startsWith(QStringLiteral("sn:")) || !isAmmo(kind_))) {
        repeat = true;
    } else {
        const QString whole = rowKey(fields_, record);
        repeat = rowKeysMet_.contains(whole);
        rowKeysMet_.insert(whole);
    }
    keysMet_.insert(key);
    if (repeat) {
        row.action = ImportAction::duplicate;
        row.messages = {QStringLiteral("Same as an earlier row in this file")};
        return row;
    }

    row.action = ImportAction::create;
    row.messages = r.notes;
    row.filledFromAbove = r.filledFromAbove;
    row.inferred = r.inferred;
    if (existing) {
        row.messages.append(QStringLiteral("Was deleted before; added again as a new item"));
    } else if (r.id && isUsableId(*r.id)) {
        row.id = r.id;
    } else if (r.id) {
        row.messages.append(QStringLiteral("New ID given (the file's ID was not usable)"));
    }
    return row;
}

ImportRow Planner::plan(const CsvRow& cells, int rowNumber)
{
    if (std::all_of(cells.begin(), cells.end(), isBlankCell))
        return passedOver(rowNumber, ImportAction::blank, QStringLiteral("Blank row"));
    if (isTotalRow(kind_, cells, mapping_))
        return passedOver(rowNumber, ImportAction::skipped, QStringLiteral("Looks like a total row"));

    Reading r;
    read(cells, r);
    const std::optional<Record> existing =
        r.id && byId_.contains(*r.id) ? std::optional<Record>(byId_.value(*r.id)) : std::nullopt;
    keepFillsThatApply(r, existing);
    settleTrustAndCondition(r);
    const bool updates = existing && !data::isDeletedRow(*existing);
    if (!updates)
        fillNewRow(r);
    dropMaskedNumbers(r, updates);
    const Record merged = existing ? overlaid(withDefaults(kind_, *existing), r.values) : withDefaults(kind_, r.values);
    checkIdentity(r, merged, updates);
    if (r.errors.isEmpty())
        checkRequired(r, merged, updates);

    ImportRow row = decide(r, existing, updates);
    row.rowNumber = rowNumber;
    return row;
}

} // namespace

bool isTotalRow(const models::ItemKind& kind, const CsvRow& cells, const ColumnMapping& mapping)
{
    static const QRegularExpression totalLabel(QStringLiteral("^(grand\\s+)?(sub\\s*)?totals?:?$|^sum:?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList filled;
    for (const QString& cell : cells) {
        if (!isBlankCell(cell))
            filled.append(cell.trimmed());
    }
    if (filled.isEmpty())
        return false;
    if (totalLabel.match(filled.front()).hasMatch())
        return true;
    if (!std::all_of(filled.begin(), filled.end(), isPlainNumber))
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

QString naturalKey(const models::ItemKind& kind, const data::Record& record)
{
    const QString serial = keyPart(record.value(kSerialNumber));
    if (!serial.isEmpty() && !serial.startsWith(kMaskPrefix))
        return QStringLiteral("sn:") + serial;
    if (!isAmmo(kind))
        return rowKey(kind.csvFields(), record);
    QStringList parts;
    for (const QString& key : kLotKeyFields)
        parts.append(keyPart(record.value(key)));
    return QStringLiteral("ammo:") + parts.join(u'|');
}

bool isLegacyOpticsImport(const models::ItemKind& kind, const ColumnMapping& mapping)
{
    return kind.id() == models::accessoryKind().id() && !mapsAny(mapping, {kName}) && mapsAny(mapping, {kMake, kModel});
}

ImportPlan planImport(const models::ItemKind& kind, const CsvRows& rows, const ColumnMapping& mapping,
                      const data::RecordList& existing, const QSet<int>& fillDown, bool inferTypes,
                      const Clock& clock)
{
    Planner planner(kind, mapping, existing, fillDown, inferTypes, clock);
    ImportPlan plan;
    plan.rows.reserve(size_t(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i)
        plan.rows.push_back(planner.plan(rows[i], i + 2));
    return plan;
}

} // namespace services::csv
