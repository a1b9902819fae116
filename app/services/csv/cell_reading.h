#pragma once

#include "app/data/record.h"
#include "app/models/field_definition.h"
#include "app/util/clock.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

// Reading one CSV cell into the value a record map holds for its field.
namespace services::csv {

// The reading of one cell: the value (possibly empty) and, when the cell could not be read as
// its field wants, the sentence saying so. A boolean cell can carry both (false and a sentence).
struct CellResult {
    data::Value value;
    std::optional<QString> error;

    bool operator==(const CellResult&) const = default;
};

// The cell text read for the field; the clock gives the current year for two-digit years and
// the year range. Texts lose the formula guard.
CellResult parseCell(const models::FieldSpec& field, QStringView text, const Clock& clock = systemClock());

// A date written year first ("2024-03-05", anything after it such as a time) or in United
// States order ("3/5/24", "03-05-2024"); separators "-", "/" or "."; a two-digit year is in
// this century unless that would put it after the current year. None when it is no real date.
std::optional<QDate> parseDate(QStringView text, const Clock& clock = systemClock());

// A money amount in whole cents read exactly from its decimal digits ("$1,299.99", "1e3"),
// halves rounded away from zero. None for a negative amount, anything that is no decimal number,
// or cents that do not fit a qint64.
std::optional<qint64> parseAmountCents(const QString& text);

// A lot type as written by people: empty for cartridges, "Arrows", "Crossbow bolts",
// "Broadheads" or "Field points"; none when it names no lot type.
std::optional<data::Value> parseLotType(QStringView text);

} // namespace services::csv
