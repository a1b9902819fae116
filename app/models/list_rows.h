#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/patched_reader.h"
#include "app/data/record.h"
#include "app/models/item_kind.h"
#include "app/util/chunked_list.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// What an item list keeps of each item: the few fields its rows (title, second line, "Dirty"
// badge, count control), its section, tabs, sort and location and trust filters look at, and the
// text its search looks in. A whole record is read only where one item's page, form or report
// needs it. The rows are made on the database worker and shared, never changed, by the lists that
// hold them.
namespace models {

struct ListRow {
    // The item's values under listRowKeys.
    data::Record record;
    QString id;
    QString title;
    QString sortKey;    // the title in lower case
    // The plain text of the value of each catalogue field (text as is, numbers in decimal, so
    // money reads as whole cents and dates as milliseconds, true or false), in catalogue order,
    // joined with single blanks, in lower case, as UTF-8: a word is found in it exactly where
    // it is found in the text, at half the size and a quicker search. Empty in rows read
    // without it.
    QByteArray searchText;
    QString location;   // storageLocation trimmed and lower-cased
    bool trustOwned = false;
    QString trustId;
    // The stored update time as written, by which a later read knows the row unchanged.
    QString stamp;
    // The row's rowid in its table, by which a write's marks find it.
    qint64 rowid = 0;
};
using ListRowPtr = std::shared_ptr<const ListRow>;
// The rows of a list in its order, in chunks that the reads patched from one another share.
using ListRows = ChunkedList<ListRowPtr>;

// The keys a list keeps of each item of the kind, each a column of its table.
QStringList listRowKeys(const TableItemKind& kind);
// The search text of a record (see ListRow::searchText).
QByteArray listSearchText(const ItemKind& kind, const data::Record& record);
// A list's row of a record that holds at least the list's keys; the search text is made from the
// record unless one is given.
ListRow makeListRow(const ItemKind& kind, data::Record record, std::optional<QByteArray> searchText = std::nullopt);
// The list's order: ammunition lots by compareAmmoLots, every other kind by the lower-cased
// title, then the id; no two rows compare equal.
std::function<bool(const ListRowPtr&, const ListRowPtr&)> listOrder(const ItemKind& kind);
// Puts the rows in the list's order.
void sortListRows(const ItemKind& kind, std::vector<ListRowPtr>& rows);

// The kind's active rows without their search texts, in the list's order, read once on the
// database worker: what a list draws first, quickly, while the search texts are read.
ListRows listRowsOn(data::Connection& connection, const TableItemKind& kind, const data::TableDeclaration& table);
QFuture<ListRows> readListRows(data::AppDatabase& database, const TableItemKind& kind);

// One read of a kind's rows by a reading that keeps its last read (listRowsReading): every active
// row with its search text in the list's order, and what changed since the read before.
struct ListRowsRead : data::PatchedRead<ListRowPtr> {
    // A reading kept for every list of a kind (keptListRowsReading) numbers the rows it reads:
    // a read that changed nothing keeps the number of the read before (after); gone and came are
    // the changes since the rows of that number.
    quint64 after = 0;
    quint64 generation = 0;
};

// The kind's active rows with their search texts, in the list's order, read again after every
// write to the kind's table. A later read reads only the rows the writes marked (all of them when
// a write marked the whole table or most rows); the other rows are the same shared rows as before.
std::unique_ptr<data::LiveQuery<ListRows>> watchListRows(data::AppDatabase& database, const TableItemKind& kind,
                                                         QObject* parent = nullptr);
// The read behind watchListRows, for a live query that does more with the rows on the database
// worker: given the marks of the kind's table since its last call; called there only, one call
// at a time.
using ListRowsReading = std::function<ListRowsRead(data::Connection&, const data::TableMarks&)>;
ListRowsReading listRowsReading(data::AppDatabase& database, const TableItemKind& kind);
// The same read, kept for as long as the database worker lives and shared by every list of the
// kind: it reads again the rows written since its last read, whoever asked for that one, and
// ignores the marks it is given. Made on the UI thread; read on the worker only.
ListRowsReading keptListRowsReading(data::AppDatabase& database, const TableItemKind& kind);
// Whether that reading has read the kind's rows once: its next read is of what changed since.
bool keptListRowsRead(data::AppDatabase& database, const TableItemKind& kind);
// The same question, asked on the database worker (where the answer cannot change under it).
std::function<bool()> keptListRowsReadTest(data::AppDatabase& database, const TableItemKind& kind);
// Has that reading read the kind's rows, on the database worker behind the jobs waiting, unless it
// has read them already: a list first opened after that finds them read and makes none.
QFuture<void> keepListRows(data::AppDatabase& database, const TableItemKind& kind);

} // namespace models
