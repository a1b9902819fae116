#pragma once

#include "app/data/record.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace models {

// The kind of value a field holds in a record map, and the input the form offers for it.
enum class FieldType {
    text,          // text, one line
    multiline,     // text, several lines
    integer,       // whole number, never negative, at most FieldSpec::max when set
    money,         // whole number of cents
    date,          // whole number of milliseconds since the epoch
    choice,        // one of FieldSpec::options, or empty
    year,          // whole number, a four-digit year
    choiceOrOther, // one of FieldSpec::options or any other text
    boolean,       // true or false
    condition,     // text, one of the condition grades
    itemLink,      // text: the linked item's id
    trustLink,     // text: the trust's id
};

// The section of the form and of the detail page a field belongs to, in the order they are shown.
enum class FieldSection {
    main,
    nfa,
    acquisition,
    value,
    condition,
    storage,
    heir,
    disposition,
};

// Every value of the two enumerations, in index order.
inline constexpr FieldType allFieldTypes[] = {
    FieldType::text,    FieldType::multiline, FieldType::integer,       FieldType::money,
    FieldType::date,    FieldType::choice,    FieldType::year,          FieldType::choiceOrOther,
    FieldType::boolean, FieldType::condition, FieldType::itemLink,      FieldType::trustLink,
};
inline constexpr FieldSection allFieldSections[] = {
    FieldSection::main,      FieldSection::nfa,     FieldSection::acquisition, FieldSection::value,
    FieldSection::condition, FieldSection::storage, FieldSection::heir,        FieldSection::disposition,
};

// "FieldType." followed by the value's name.
QString toString(FieldType type);
// "FieldSection." followed by the value's name.
QString toString(FieldSection section);
// The section heading; empty for the main section.
QString sectionTitle(FieldSection section);

// A condition on a record map: whether a field applies to that record.
using RecordPredicate = bool (*)(const data::Record&);
// A label that depends on the record; none means the plain label applies.
using RecordLabel = std::optional<QString> (*)(const data::Record&);

// One field of an item kind's catalogue. Catalogue entries are constants; the members stand in
// the order below so that entries can be written with designated initialisers.
struct FieldSpec {
    QString key{};                        // the record-map key (and, in snake case, the SQL column)
    QString label{};                      // form, detail page, reports and CSV header
    FieldType type = FieldType::text;
    bool required = false;                // the form does not save while the value is empty
    QStringList options{};                // menu entries of a choice-like field, in menu order
    std::optional<QString> hint{};        // explanatory text shown with the input
    bool masked = false;                  // a serial-like value that reports and exports can mask
    FieldSection section = FieldSection::main;
    RecordPredicate appliesWhen = nullptr; // when set and false, the form hides the field
    bool personal = false;                // shown only while the Curio and Relic setting is on
    bool inForm = true;                   // false for fields that only actions set
    std::optional<qint64> max{};          // the largest value an integer field accepts
    std::optional<QString> noneLabel{};   // the label of the empty entry of a choice field
    RecordLabel labelFn = nullptr;        // a record-dependent label, read through labelOf

    // The record's own label: labelFn's text when it gives one, otherwise label.
    QString labelOf(const data::Record& record) const;
    // Whether the field applies to the record: appliesWhen's result, true when there is none.
    bool appliesTo(const data::Record& record) const;
    // This field with labelOf(record) as its label and no label function; the field unchanged
    // when it has no label function.
    FieldSpec labeledFor(const data::Record& record) const;

    bool operator==(const FieldSpec&) const = default;
};

} // namespace models
