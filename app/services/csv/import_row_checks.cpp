// The checks and settlings of a data row's values as it is read: cells filled from above that do
// not suit the row, a trust's registration, a condition outside the grades, an older Optics file's
// names, a type inferred from a gauge calibre, masked numbers, the identity columns and the
// required fields.
#include "app/services/csv/import_plan_source.h"

#include "app/models/record_helpers.h"
#include "app/services/csv/cell_reading.h"

namespace services::csv {

namespace {

using data::Record;
using data::Value;
using models::FieldSpec;

const QString kOptic = QStringLiteral("Optic");
const QString kShotgun = QStringLiteral("Shotgun");

// Only null and whitespace text count as blank; a number 0 or a false is a value.
bool isBlank(const Value& value)
{
    return value.isNull() || (value.isText() && value.text()->trimmed().isEmpty());
}

bool isConditionGrade(const QString& text)
{
    // Joins the grades offered for an ordinary record with those for an antique, once per run. The
    // comparison is exact, including case.
    static const QSet<QString> grades = [] {
        const QStringList all = models::conditionChoicesFor({})
            + models::conditionChoicesFor({{QStringLiteral("antique"), true}});
        return QSet<QString>(all.begin(), all.end());
    }();
    return grades.contains(text);
}

} // namespace

// A cell filled from above must suit its row: an arrow lot below a cartridge lot takes no calibre.
void PlanSource::keepFillsThatApply(RowReading& r) const
{
    // Building the merged record is worth it only if some filled field depends on the rest of the
    // row.
    bool anyConditional = false;
    for (int i = 0; i < int(fields_.size()); ++i)
        anyConditional = anyConditional || ((r.flags[size_t(i)] & kFilled) && fields_[size_t(i)]->appliesWhen);
    if (!anyConditional)
        return;
    // The probe is made once, with all fills still in it, so clearing one fill does not change the
    // test of a later field and field order does not matter.
    const Record probe = mergedRecord(r);
    for (int i = 0; i < int(fields_.size()); ++i) {
        const FieldSpec& field = *fields_[size_t(i)];
        if (!(r.flags[size_t(i)] & kFilled) || field.appliesTo(probe))
            continue;
        // The field stays held but takes the value an empty cell would give. Clearing kFilled
        // keeps it out of the "Filled from above" note, so this has to run before
        // settleTrustAndCondition() writes that note.
        r.values[size_t(i)] = parseCell(field, QStringView(), clock_).value;
        r.flags[size_t(i)] &= quint8(~kFilled);
    }
}

void PlanSource::settleTrustAndCondition(RowReading& r) const
{
    // set() does not check for -1, so this relies on a kind with trustName also having
    // registeredTo; condition and conditionOther below are paired the same way.
    if (!isBlank(r.value(known_.trustName)) && r.value(known_.registeredTo).isNull())
        r.set(known_.registeredTo, QStringLiteral("Trust"), kRead);
    const std::optional<QString> text = r.value(known_.condition).text();
    // A text outside the grades, say "bit worn", becomes condition "Other" with "bit worn" in
    // conditionOther, unless that field already says something. The text is copied first, because
    // set() overwrites the condition.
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
        // Make "North" and model "X2" give "North X2", a lone model gives "X2", and neither gives
        // "Optic", so the name is never empty.
        r.set(known_.name, parts.isEmpty() ? kOptic : parts.join(u' '));
        if (!categoryMapped_)
            r.set(known_.category, kOptic);
    }
    if (inferTypes_ && kind_.id() == models::firearmKind().id() && isBlank(r.value(known_.firearmType))
        && models::isGaugeCaliber(r.value(known_.caliber))) {
        // kInferred is what lets make() list the field among the row's inferred ones.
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
        // For an update the field is no longer held, so "****1234" does not count as a new value.
        // A new row holds a null instead, so the mask is not taken for a number.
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
        // An update may leave out a whole group of columns; only a group the file maps can be
        // missing.
        if (r.updates && !groupMapped_[g])
            continue;
        bool applies = false;
        bool allBlank = true;
        for (const int field : groupFields_[g]) {
            // One applicable field is enough to demand the group, but a value in any of its fields
            // meets the demand. A group without fields never applies and gives no error.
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
        // Only the note depends on the purpose. The values above are settled alike for planning
        // and writing, so what is saved matches the plan.
        if (purpose == ReadFor::plan && field.appliesTo(merged))
            r.notes.append(field.label + QStringLiteral(" missing"));
    }
}

} // namespace services::csv
