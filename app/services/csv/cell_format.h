#pragma once

#include "app/data/record.h"
#include "app/models/field_definition.h"

#include <QDateTime>
#include <QString>

namespace services::csv {

// The written text of one cell. Empty for no value; numbers in decimal digits; money as
// "-1234.50"; dates as the local calendar date "yyyy-MM-dd"; booleans as "Yes" or "No"; every
// text through the formula guard.
QString formatCell(const models::FieldSpec& field, const data::Value& value);

// The local calendar date as "yyyy-MM-dd".
QString isoDate(const QDateTime& dateTime);

} // namespace services::csv
