#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QString>

#include <utility>

namespace ui {

// The source of a round-log entry that is ammunition typed in by hand rather than a lot.
inline const QString newAmmoChoice = QStringLiteral("__new_ammo__");

// The lots whose calibre means the item's calibre, and all the others, each in the given order;
// every lot goes to the others when the item has no calibre.
std::pair<data::RecordList, data::RecordList> splitLotsByCaliber(const data::RecordList& lots, const QString& caliber);

// Every word of the query, ignoring case, occurs in the lot's label, calibre, brand, load, grain
// followed by "gr", lot number or packaging; a query without words matches every lot.
bool ammoLotMatches(const data::Record& lot, const QString& query);

} // namespace ui
