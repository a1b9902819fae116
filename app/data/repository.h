#pragma once

#include "app/data/active_row_count.h"
#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/record.h"
#include "app/data/row.h"
#include "app/data/row_writer.h"
#include "app/data/table_declaration.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {

using RecordList = std::vector<Record>;
// The SQL after the table that watchAll and watchArchived read by: the rows not deleted, newest
// update first.
QString liveRowsClause();

// A row class's reader from the record-map form (Firearm::fromJson and the like).
using RowReader = std::function<Row(const Record&)>;

// The reader of a row class: readerOf<GunTrust>().
template <class RowClass>
RowReader readerOf()
{
    return [](const Record& json) -> Row { return RowClass::fromJson(json); };
}

// A new random version-4 UUID in its 36-character text form: the id of every record the system
// creates and the stem of every stored attachment name.
QString newId();
// True only when the map's archived value is exactly true.
bool isArchivedRow(const Record& map);
// The quantity as a whole number, 0 when empty.
qint64 quantityOf(const Record& map);
// True only when the map's deleted value is exactly true.
bool isDeletedRow(const Record& map);
// Neither deleted nor archived.
bool isActiveRow(const Record& map);
// A yes/no word: trimmed and lower-cased, the empty text gives false, "yes", "y", "true", "1",
// "x", "✓", "✔" and "on" give true, "no", "n", "false", "0", "off" and "-" give false, any other
// text gives none.
std::optional<bool> parseBoolText(const QString& text);

struct SaveOptions {
    // The reason written with an ammunition lot's quantity change; none writes no reason.
    std::optional<QString> historyReason{};
    // Whether an ammunition lot's quantity change is recorded in its history.
    bool recordHistory = true;
    // Where to put the id of the history row the save wrote (none when the quantity stayed).
    std::optional<QString>* historyRowId = nullptr;
    // Whether a save that writes two rows (a lot and its history row) makes them one in a
    // transaction of its own (a savepoint inside the caller's). A caller that rolls back all it
    // wrote when a save fails (an import's batch of rows) may leave it out.
    bool ownTransaction = true;
};

// The one reader and writer of a table that starts with the sync columns (id, created_at,
// updated_at, deleted), in the record-map form: the item tables, trusts and cleaning logs. It is
// a short-lived value over the open database, one table and that table's row reader.
//
// The asynchronous operations each run as one job on the database worker. The "...On" forms
// run on the worker's connection directly, for a caller that already runs there; inside the
// caller's transaction they join it (a nested transaction becomes a savepoint).
class SyncRepository {
public:
    SyncRepository(AppDatabase& database, const TableDeclaration& table, RowReader fromJson,
                   Clock clock = systemClock());

    const TableDeclaration& table() const { return *table_; }
    AppDatabase& database() const { return *database_; }
    const Clock& clock() const { return clock_; }
    // The same repository stamping its saves by another clock.
    SyncRepository withClock(Clock clock) const;

    // Every row not deleted, in the order the database gives them.
    QCoro::Task<RecordList> getAll() const;
    // getAll without the archived rows, same order.
    QCoro::Task<RecordList> getActive() const;
    // Every row, deleted ones included.
    QCoro::Task<RecordList> getAllIncludingDeleted() const;
    // The row with that id, also when it is soft-deleted; none when there is none.
    QCoro::Task<std::optional<Record>> getOne(QString id) const;

    // Live lists of the rows not deleted, newest update first: those not archived, or archived.
    std::unique_ptr<LiveQuery<RecordList>> watchAll(QObject* parent = nullptr) const;
    std::unique_ptr<LiveQuery<RecordList>> watchArchived(QObject* parent = nullptr) const;
    // The number of rows neither deleted nor archived, counted by the database; live, the rows
    // counted are kept on the worker and only those a write marked are looked at again.
    int activeCountOn(Connection& connection) const;
    std::unique_ptr<LiveQuery<int>> watchActiveCount(QObject* parent = nullptr) const;
    // The count of the rows neither deleted nor archived that the live count keeps.
    ActiveRowCount activeRowCount() const;
    // The live row with that id while it is not deleted; none otherwise.
    std::unique_ptr<LiveQuery<std::optional<Record>>> watchOne(QString id, QObject* parent = nullptr) const;

    // Merges the map over the stored record of its id (a new record without one), stamps it and
    // upserts it. An ammunition lot's quantity change is recorded in its history in the same
    // transaction unless options say not to. Gives the record's id.
    QCoro::Task<QString> save(Record map, SaveOptions options = {}) const;
    // Marks the row deleted, or not deleted, with a new update time; nothing when there is none.
    QCoro::Task<> softDelete(QString id) const;
    QCoro::Task<> restoreDeleted(QString id) const;

    RecordList getAllOn(Connection& connection) const;
    RecordList getAllIncludingDeletedOn(Connection& connection) const;
    std::optional<Record> getOneOn(Connection& connection, const QString& id) const;
    QString saveOn(Connection& connection, const Record& map, const SaveOptions& options = {}) const;
    // saveOn through the caller's writer, whose statements serve every save of a job.
    QString saveWith(RowWriter& writer, const Record& map, const SaveOptions& options = {}) const;
    // Saves a record the caller knows to be new (no id, or an id no stored row had when it
    // looked) as saveWith saves it, without reading a stored row first; when a row of the id is
    // stored after all, the map is merged over it as saveWith does.
    QString insertNewWith(RowWriter& writer, const Record& map, const SaveOptions& options = {}) const;
    void softDeleteOn(Connection& connection, const QString& id) const;
    void restoreDeletedOn(Connection& connection, const QString& id) const;

private:
    RecordList watchQuery(Connection& connection) const;
    // The SQL condition of a row neither deleted nor archived.
    QString activeCondition() const;
    // The places of the columns every save stamps or brings into shape, found once per repository.
    struct StampedColumns {
        explicit StampedColumns(const TableDeclaration& table);
        int id, createdAt, updatedAt, deleted;
        std::vector<int> booleans; // true or false, never empty
        int quantity = -1;         // an accessory's: a whole number, 1 when it reads as none
        int inReport = -1;         // a photo's or document's: exactly true, or false
    };

    // The row a save writes: the map over the stored record (none: a new record), stamped and
    // normalised, its fields put in place by position.
    Row stampedRow(ColumnPositions& positions, const Record& map, const std::optional<QString>& givenId,
                   const std::optional<Record>& stored) const;
    bool recordsHistory(const SaveOptions& options) const;
    // A save writing two rows that the caller did not say it rolls back itself.
    bool needsOwnTransaction(const SaveOptions& options) const;
    // The written row's id; an ammunition lot's change of count is recorded in its history.
    QString afterWrite(RowWriter& writer, const Row& row, const std::optional<Record>& stored,
                       const SaveOptions& options) const;
    void setDeleted(Connection& connection, const QString& id, bool deleted) const;
    qint64 nowMilliseconds() const;

    AppDatabase* database_;
    const TableDeclaration* table_;
    RowReader fromJson_;
    Clock clock_;
    std::shared_ptr<const StampedColumns> stamped_;
};

} // namespace data
