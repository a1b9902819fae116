#pragma once

#include "app/models/item_kind.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace services::csv {

// The mapping entry of the id column.
inline const QString kIdKey = QStringLiteral("id");

// Per header column: the key of one of the kind's CSV fields, kIdKey, or none (not read). Each
// key appears at most once.
using ColumnMapping = std::vector<std::optional<QString>>;

// The matching proposed for a header row: by field key or label (also without its parenthesised
// parts), then by common aliases; the first header to reach a field gets it.
ColumnMapping autoMap(const models::ItemKind& kind, const QStringList& headers);

// The columns matched to the caliber: blank cells there are filled from the row above.
QSet<int> defaultFillDown(const ColumnMapping& mapping);

} // namespace services::csv
