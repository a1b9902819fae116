#pragma once

#include "app/data/record.h"
#include "app/models/field_catalogue.h"
#include "app/ui/screens/items/item_form_values.h"
#include "app/util/clock.h"

#include <QString>

#include <optional>

// How the item form's values become the record it saves, and the messages of its checks.
namespace ui {

// The record to save: the stored row (empty when adding) with every field of the form set from
// its editor, then every field that no longer applies emptied (false for a check box, "" for a
// required field). Keys the form does not edit keep their stored values.
data::Record collectRecord(const models::FieldList& fields, const ItemFormValues& values,
                           const std::optional<data::Record>& row);

// The message for one text-like value of the field (its label as shown), or none: required and
// empty, then the year, ounce, whole-number and money rules.
std::optional<QString> validateFieldText(const models::FieldSpec& field, const QString& text,
                                         const Clock& clock = systemClock());
// The message of a required choice-or-other field with no choice.
QString requiredMessage(const QString& label);
// The message of a choice-or-other field left at "Other" with nothing typed.
QString typeTheOtherMessage(const QString& label);

} // namespace ui
