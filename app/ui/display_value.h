#pragma once

#include "app/data/record.h"
#include "app/models/field_definition.h"

#include <QString>

#include <optional>

namespace ui {

// The text shown for one field of an item record, or none when the field shows nothing there:
// texts trimmed, whole numbers grouped ("finishPercent" as "95%"), money from cents, dates in the
// fixed en_US form, "Yes" for a true flag (false shows nothing), the condition with its "Other"
// description, the trust's name on a trust-owned record; links show nothing here.
std::optional<QString> displayValue(const models::FieldSpec& field, const data::Record& record);

} // namespace ui
