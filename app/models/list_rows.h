#pragma once

#include "app/data/app_database.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"

#include <QFuture>
#include <QString>

// What the item list reads to draw its first screen before the whole records arrive: the kind's
// active rows in the order watchAll gives them, each holding only the fields that the list's rows
// (title, subtitle, "Dirty" badge), its section, tabs, sort and location and trust filters look
// at. The whole records, for the search over every field and for the actions, follow from the
// list's live query; this read is made once, not kept live.
namespace models {

// The keys read, each a column of the kind's table; empty for ammunition lots, whose rows carry
// the count control and the quantity panel, which work on the whole lot.
QStringList listRowKeys(const TableItemKind& kind);
// The kind's active rows with only those keys, read on the connection.
data::RecordList listRowsOn(data::Connection& connection, const data::TableDeclaration& table, const QStringList& keys);
// The same, read once on the database worker.
QFuture<data::RecordList> readListRows(data::AppDatabase& database, const TableItemKind& kind);

} // namespace models
