/*
 * Turns the field enumerations into text and answers, for one record, which label a field carries
 * and whether it applies. The name helpers give bare enumerator names, and the public toString
 * overloads put the enumeration's name in front. The FieldSpec methods read the entry's optional
 * function pointers and fall back to its fixed members when a pointer is null. Nothing here
 * changes an entry, so shared catalogue constants can be used freely.
 */
#include "app/models/field_definition.h"

namespace models {

namespace {

QString typeName(FieldType type)
{
    // There is no default case, so a new enumerator needs its own line here; without one it
    // reaches the empty return, and toString gives just "FieldType.".
    switch (type) {
    case FieldType::text: return QStringLiteral("text");
    case FieldType::multiline: return QStringLiteral("multiline");
    case FieldType::integer: return QStringLiteral("integer");
    case FieldType::money: return QStringLiteral("money");
    case FieldType::date: return QStringLiteral("date");
    case FieldType::choice: return QStringLiteral("choice");
    case FieldType::year: return QStringLiteral("year");
    case FieldType::choiceOrOther: return QStringLiteral("choiceOrOther");
    case FieldType::boolean: return QStringLiteral("boolean");
    case FieldType::condition: return QStringLiteral("condition");
    case FieldType::itemLink: return QStringLiteral("itemLink");
    case FieldType::trustLink: return QStringLiteral("trustLink");
    }
    return {};
}

QString sectionName(FieldSection section)
{
    switch (section) {
    case FieldSection::main: return QStringLiteral("main");
    case FieldSection::nfa: return QStringLiteral("nfa");
    case FieldSection::acquisition: return QStringLiteral("acquisition");
    case FieldSection::value: return QStringLiteral("value");
    case FieldSection::condition: return QStringLiteral("condition");
    case FieldSection::storage: return QStringLiteral("storage");
    case FieldSection::heir: return QStringLiteral("heir");
    case FieldSection::disposition: return QStringLiteral("disposition");
    }
    return {};
}

} // namespace

QString toString(FieldType type)
{
    return QStringLiteral("FieldType.") + typeName(type);
}

QString toString(FieldSection section)
{
    return QStringLiteral("FieldSection.") + sectionName(section);
}

QString sectionTitle(FieldSection section)
{
    switch (section) {
    case FieldSection::main: return QString();
    case FieldSection::nfa: return QStringLiteral("NFA & trust");
    case FieldSection::acquisition: return QStringLiteral("Acquisition");
    case FieldSection::value: return QStringLiteral("Value");
    case FieldSection::condition: return QStringLiteral("Condition");
    case FieldSection::storage: return QStringLiteral("Storage");
    case FieldSection::heir: return QStringLiteral("Heir");
    case FieldSection::disposition: return QStringLiteral("Disposition");
    }
    return {};
}

QString FieldSpec::labelOf(const data::Record& record) const
{
    // Two fallbacks lead to the plain label: no function, or a function that returns no value. An
    // empty but present text counts as a label and is returned as it is.
    if (labelFn) {
        if (std::optional<QString> own = labelFn(record))
            return *own;
    }
    return label;
}

bool FieldSpec::appliesTo(const data::Record& record) const
{
    return appliesWhen == nullptr || appliesWhen(record);
}

FieldSpec FieldSpec::labeledFor(const data::Record& record) const
{
    if (!labelFn)
        return *this;
    // The copy is frozen to this record: with labelFn cleared, a later labelOf on it gives the
    // same text for any record.
    FieldSpec labeled = *this;
    labeled.label = labelOf(record);
    labeled.labelFn = nullptr;
    return labeled;
}

} // namespace models
