#pragma once

#include "app/data/record.h"
#include "app/models/estate_item.h"
#include "app/models/field_definition.h"

#include <QString>

#include <optional>
#include <vector>

// What the estate report prints of an item: its heir group and the lines of its full sheet.
namespace reports::estate {

inline const QString kNoHeirAssigned = QStringLiteral("No heir assigned");

struct HeirGroup {
    QString name;
    models::EstateItems items;
};

// The items by heir, heirs differing only in case together under the first one's spelling:
// named heirs by their lower-cased names in code-unit order, then "No heir assigned".
std::vector<HeirGroup> groupByHeir(const models::EstateItems& items);
// The same, the items moved into their groups rather than copied.
std::vector<HeirGroup> groupByHeir(models::EstateItems&& items);

struct EstateLine {
    QString label;
    QString value;
    bool operator==(const EstateLine&) const = default;
};

// The lines of the item's full sheet, in catalogue order; blank values and cleaning reminders
// left out, serial numbers in full.
std::vector<EstateLine> estateFullLines(const models::EstateItem& item);

// One stored value as printed text; none when there is nothing to print.
std::optional<QString> estateValue(const models::FieldSpec& fieldSpec, const data::Record& row);

} // namespace reports::estate
