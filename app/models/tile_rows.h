#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"

#include <QString>

#include <memory>

// What the home tiles of one kind read: the kind's active rows (neither deleted nor archived),
// each holding only the fields a tile looks at (its type field, "caliber", and for ammunition
// lots "lotType", "quantity" and "lowStockThreshold", newest update first); the rows of the other
// kinds come one per set of values, with the number of items of that set. Every tile of the kind
// shares the one live list and counts its own rows from it.
namespace models {

// The keys read for the kind's tiles, each a column of its table.
QStringList tileRowKeys(const ItemKind& kind);
// How many items a tile row stands for. The rows of an ammunition lot stand for one lot each;
// for the other kinds, whose tiles only count, one row stands for all the items with the same
// values under the tile keys.
qint64 tileRowWeight(const data::Record& row);
// The kind's rows for its tiles, read on the connection.
data::RecordList tileRowsOn(data::Connection& connection, const data::TableDeclaration& table,
                            const QStringList& keys);
// The live list of those rows, read again after every write to the kind's table.
std::unique_ptr<data::LiveQuery<data::RecordList>> watchTileRows(data::AppDatabase& database,
                                                                const TableItemKind& kind,
                                                                QObject* parent = nullptr);

} // namespace models
