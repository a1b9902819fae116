#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"

#include <QString>

#include <vector>

// The order and grouping of a kind's records for the item list.
namespace models {

// One group tab of the item list: its heading and its records in input order.
struct ItemGroup {
    QString label;
    data::RecordList rows;
};

// The order of two ammunition lots: cartridge lots first, then by calibre (or lot type), brand,
// load and grain (or model and spine) in natural order, blanks last, then by id.
int compareAmmoLots(const data::Record& a, const data::Record& b);

// The field a kind's items are grouped by: firearmType, category, bowType, or caliber for
// ammunition lots (whose lots of another type group by lotType); empty for a kind without groups.
QString groupFieldOf(const QString& kindId);

// The records grouped under their type, category or calibre, groups in menu order with typed-in
// values after the menu, then "Other", then the empty group. Suppressors are not grouped.
std::vector<ItemGroup> groupItems(const ItemKind& kind, const data::RecordList& records);

// The capital letters in closing parentheses ("Short-barreled rifle (SBR)" gives "SBR"), else the
// label unchanged.
QString shortGroupLabel(const QString& label);

} // namespace models
