#pragma once

#include "app/data/record.h"
#include "app/models/field_catalogue.h"
#include "app/models/item_kind.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the item form's editors hold, apart from the widgets: one map per kind of value, keyed by
// field key, and the rules that fill them, judge them empty and read them as the record's raw
// values while the form is open.
namespace ui {

// The entry of a choice-or-other field that stands for a typed value.
inline const QString kOtherChoice = QStringLiteral("Other");

struct ItemFormValues {
    // Text, multi-line, whole number, money and year boxes, and the typed part of a
    // choice-or-other field.
    QHash<QString, QString> texts;
    // Date fields with a date.
    QHash<QString, QDateTime> dates;
    // Choice, condition, choice-or-other, item link ("kind:id") and trust fields with a choice.
    QHash<QString, QString> choices;
    // Check boxes.
    QHash<QString, bool> flags;
};

// The record a form starts from: the stored one when editing (prefill unused), otherwise the
// kind's defaults with every entry of prefill laid over them.
data::Record startRecord(const models::ItemKind& kind, const std::optional<data::Record>& prefill,
                         const std::optional<data::Record>& row);
// The editors' values for the start record, field by field.
ItemFormValues fillValues(const models::FieldList& fields, const data::Record& start);

// Whether the field's editor is empty now.
bool isEmptyNow(const models::FieldSpec& field, const ItemFormValues& values);
// The highlighted keys whose fields are empty now, in catalogue order.
QStringList missingNow(const models::FieldList& fields, const QSet<QString>& highlight, const ItemFormValues& values);

// The values the form's predicates and labels read: the stored row (empty when adding) with the
// flags, the choices (a typed choice-or-other value in place of "Other", trimmed) and the
// manufacture year read as a whole number laid over it.
data::Record rawValues(const models::FieldList& fields, const std::optional<data::Record>& row,
                       const ItemFormValues& values);
// Whether the form shows the field now: in the form, not personal unless the collector setting
// is on, and applying to the raw values.
bool isShown(const models::FieldSpec& field, const data::Record& raw, bool crLicense);

} // namespace ui
