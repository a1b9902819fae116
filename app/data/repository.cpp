/*
 * Reads and writes the rows of one table as record maps, stamping and shaping what it saves. The
 * asynchronous calls and live queries copy what they need into work for the database worker, where
 * the functions taking a Connection or a RowWriter do it. A save goes from the stored record
 * through stampedRow to the writer, then to afterWrite, which may add an ammunition history row.
 * Deleting only sets a mark, so reads differ in whether they filter it out. The database and the
 * table declaration are held by pointer and must outlive the repository and its copies.
 */
#include "app/data/repository.h"

#include "app/data/ammo_history.h"
#include "app/data/record_keys.h"
#include "app/data/row_errors.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/util/taken_result.h"

#include <QCoroFuture>
#include <QUuid>

namespace data {

namespace {

const QString kCreatedAt = QStringLiteral("createdAt");
const QString kUpdatedAt = QStringLiteral("updatedAt");

// The boolean keys the repository brings to true or false on every save, whatever the table.
const QStringList& booleanKeys()
{
    // StampedColumns looks each key up in the table's declaration and passes over those the table
    // lacks. Adding a key here makes saves turn its null into false in every table that has it.
    static const QStringList keys{
        QStringLiteral("archived"),       QStringLiteral("curioRelic"), QStringLiteral("antique"),
        QStringLiteral("originalBox"),    QStringLiteral("originalPapers"), QStringLiteral("refinished"),
        QStringLiteral("nonOriginalParts"), QStringLiteral("favorite"),
    };
    return keys;
}

const QStringList& trueWords()
{
    static const QStringList words{QStringLiteral("yes"), QStringLiteral("y"),      QStringLiteral("true"),
                                   QStringLiteral("1"),   QStringLiteral("x"),      QStringLiteral("\u2713"),
                                   QStringLiteral("\u2714"), QStringLiteral("on")};
    return words;
}

const QStringList& falseWords()
{
    static const QStringList words{QStringLiteral("no"), QStringLiteral("n"),   QStringLiteral("false"),
                                   QStringLiteral("0"),  QStringLiteral("off"), QStringLiteral("-")};
    return words;
}

// The record's id: text, or none when missing or empty. Throws TypeError for another kind.
std::optional<QString> idOf(const Record& map)
{
    const Value id = map.value(keys::id);
    if (id.isNull())
        return std::nullopt;
    if (!id.isText())
        throw TypeError("The id of a record must be a text.");
    if (id.text()->isEmpty())
        return std::nullopt;
    return id.text();
}

// A boolean field brought to true or false: an empty one is false, a text is read as a yes/no
// word (false when it is none).
void normalizeBool(Value& value)
{
    if (value.isBool())
        return;
    value = value.isNull() ? false : parseBoolText(value.toString()).value_or(false);
}

// Erasing keeps the order of what stays, so a list sorted by the query is still sorted after the
// filter.
RecordList withArchived(RecordList records, bool archived)
{
    std::erase_if(records, [archived](const Record& record) { return isArchivedRow(record) != archived; });
    return records;
}

} // namespace

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool isArchivedRow(const Record& map)
{
    return map.value(QStringLiteral("archived")) == Value(true);
}

qint64 quantityOf(const Record& map)
{
    return map.value(keys::quantity).integer().value_or(0);
}

bool isDeletedRow(const Record& map)
{
    return map.value(keys::deleted) == Value(true);
}

bool isActiveRow(const Record& map)
{
    return !isDeletedRow(map) && !isArchivedRow(map);
}

std::optional<bool> parseBoolText(const QString& text)
{
    // Example: " Yes " becomes "yes" and gives true; a text of blanks alone becomes empty and
    // gives false; "maybe" is in neither list and gives none, which leaves the choice to the
    // caller (normalizeBool takes false).
    const QString word = text.trimmed().toLower();
    if (word.isEmpty())
        return false;
    if (trueWords().contains(word))
        return true;
    if (falseWords().contains(word))
        return false;
    return std::nullopt;
}

SyncRepository::SyncRepository(AppDatabase& database, const TableDeclaration& table, RowReader fromJson, Clock clock)
    : database_(&database), table_(&table), fromJson_(std::move(fromJson)), clock_(std::move(clock)),
      stamped_(std::make_shared<const StampedColumns>(table))
{
}

SyncRepository SyncRepository::withClock(Clock clock) const
{
    SyncRepository other = *this;
    other.clock_ = std::move(clock);
    return other;
}

qint64 SyncRepository::nowMilliseconds() const
{
    return clock_().toMSecsSinceEpoch();
}

RecordList SyncRepository::getAllOn(Connection& connection) const
{
    return selectWholeRecords(connection, *table_, QStringLiteral("WHERE \"deleted\" = 0"));
}

RecordList SyncRepository::getAllIncludingDeletedOn(Connection& connection) const
{
    return selectWholeRecords(connection, *table_);
}

std::optional<Record> SyncRepository::getOneOn(Connection& connection, const QString& id) const
{
    // The deleted mark is not tested: saveWith and setDeleted need the row also when it is
    // soft-deleted, to merge over it or to restore it.
    RecordList records = selectWholeRecords(connection, *table_, QStringLiteral("WHERE \"id\" = ?"), {id});
    if (records.empty())
        return std::nullopt;
    return std::move(records.front());
}

QString liveRowsClause()
{
    // Newest update first by instant: update times are stored as local time with the offset of
    // their moment, whose text does not sort by instant across an offset change.
    return QStringLiteral("WHERE \"deleted\" = 0 ORDER BY julianday(\"updated_at\") DESC");
}

RecordList SyncRepository::watchQuery(Connection& connection) const
{
    return selectWholeRecords(connection, *table_, liveRowsClause());
}

QCoro::Task<RecordList> SyncRepository::getAll() const
{
    // The job holds a copy of the repository, as this short-lived value may be gone when the
    // worker gets to it.
    QFuture<RecordList> future =
        database_->run([self = *this](Connection& connection) { return self.getAllOn(connection); });
    QCoro::Task<RecordList> taking = takenResult(std::move(future));
    co_return co_await std::move(taking);
}

QCoro::Task<RecordList> SyncRepository::getActive() const
{
    RecordList all = co_await getAll();
    // The filter runs after the await and uses nothing of the repository, which may no longer
    // exist by then.
    co_return withArchived(std::move(all), false);
}

QCoro::Task<RecordList> SyncRepository::getAllIncludingDeleted() const
{
    QFuture<RecordList> future =
        database_->run([self = *this](Connection& connection) { return self.getAllIncludingDeletedOn(connection); });
    QCoro::Task<RecordList> taking = takenResult(std::move(future));
    co_return co_await std::move(taking);
}

QCoro::Task<std::optional<Record>> SyncRepository::getOne(QString id) const
{
    QFuture<std::optional<Record>> future =
        database_->run([self = *this, id](Connection& connection) { return self.getOneOn(connection, id); });
    co_return co_await future;
}

std::unique_ptr<LiveQuery<RecordList>> SyncRepository::watchAll(QObject* parent) const
{
    return std::make_unique<LiveQuery<RecordList>>(
        database_->worker(), QSet<QString>{table_->sqlName()},
        [self = *this](Connection& connection) { return withArchived(self.watchQuery(connection), false); }, parent);
}

std::unique_ptr<LiveQuery<RecordList>> SyncRepository::watchArchived(QObject* parent) const
{
    return std::make_unique<LiveQuery<RecordList>>(
        database_->worker(), QSet<QString>{table_->sqlName()},
        [self = *this](Connection& connection) { return withArchived(self.watchQuery(connection), true); }, parent);
}

QString SyncRepository::activeCondition() const
{
    QString condition = QStringLiteral("\"deleted\" = 0");
    // Only a table with an archived column may name it in SQL; elsewhere the statement would fail
    // to prepare. coalesce counts a NULL as not archived, as isArchivedRow does for an empty
    // value.
    if (table_->columnByKey(QStringLiteral("archived")))
        condition += QStringLiteral(" AND coalesce(\"archived\", 0) = 0");
    return condition;
}

int SyncRepository::activeCountOn(Connection& connection) const
{
    Statement count = connection.prepare(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quoteIdentifier(table_->sqlName()), activeCondition()));
    count.step();
    return int(count.int64(0));
}

ActiveRowCount SyncRepository::activeRowCount() const
{
    return ActiveRowCount(table_->sqlName(), activeCondition());
}

std::unique_ptr<LiveQuery<int>> SyncRepository::watchActiveCount(QObject* parent) const
{
    // Kept by the query, used and freed on the worker.
    auto counted = std::make_shared<ActiveRowCount>(activeRowCount());
    // The counter keeps its state between runs, so the query shares one object through the
    // pointer; building it inside the lambda would start the count afresh each time.
    return std::make_unique<LiveQuery<int>>(
        database_->worker(), QSet<QString>{table_->sqlName()},
        LiveQuery<int>::MarkedQuery([counted](Connection& connection, const TableMarks& marks) {
            return counted->count(connection, marks);
        }),
        parent);
}

std::unique_ptr<LiveQuery<std::optional<Record>>> SyncRepository::watchOne(QString id, QObject* parent) const
{
    return std::make_unique<LiveQuery<std::optional<Record>>>(
        database_->worker(), QSet<QString>{table_->sqlName()},
        [table = table_, id](Connection& connection) -> std::optional<Record> {
            // Unlike getOneOn this leaves out a soft-deleted row, so the query gives none while
            // the row is marked deleted and the record again once it is restored.
            RecordList records =
                selectWholeRecords(connection, *table, QStringLiteral("WHERE \"id\" = ? AND \"deleted\" = 0"), {id});
            if (records.empty())
                return std::nullopt;
            return std::move(records.front());
        },
        parent);
}

// A key the table lacks gives a negative position. stampedRow uses the four sync positions
// unchecked, so the table must have those columns; the other positions are optional and tested
// before use.
SyncRepository::StampedColumns::StampedColumns(const TableDeclaration& table)
    : id(table.indexOfKey(keys::id)), createdAt(table.indexOfKey(kCreatedAt)),
      updatedAt(table.indexOfKey(kUpdatedAt)), deleted(table.indexOfKey(keys::deleted))
{
    for (const QString& key : booleanKeys()) {
        if (const int position = table.indexOfKey(key); position >= 0)
            booleans.push_back(position);
    }
    // Only an accessory's quantity is brought to a whole number with 1 as its fallback; an
    // ammunition lot's is left as given.
    if (table.sqlName() == QLatin1String("accessories"))
        quantity = table.indexOfKey(keys::quantity);
    else if (table.sqlName() == QLatin1String("photos") || table.sqlName() == QLatin1String("documents"))
        inReport = table.indexOfKey(QStringLiteral("inReport"));
}

// Fills the fields in layers: the stored record, the map over it, then the stamps, which win over
// both. A required column that no layer fills stays null and makes fromJsonFields throw, which is
// how insertNewWith notices an incomplete map.
Row SyncRepository::stampedRow(ColumnPositions& positions, const Record& map, const std::optional<QString>& givenId,
                               const std::optional<Record>& stored) const
{
    const qint64 now = nowMilliseconds();
    const StampedColumns& at = *stamped_;
    std::vector<Value> fields(size_t(table_->columnCount()));
    // The stored creation time is picked up before the map is laid over it, so a createdAt in the
    // map has no effect: a stored row keeps its own, and a new row gets the current time.
    Value createdAt = now;
    if (givenId && stored) {
        positions.fill(fields, *stored);
        if (!fields[size_t(at.createdAt)].isNull())
            createdAt = fields[size_t(at.createdAt)];
    }
    positions.fill(fields, map);
    if (!givenId)
        fields[size_t(at.id)] = newId();
    fields[size_t(at.createdAt)] = createdAt;
    fields[size_t(at.updatedAt)] = now;
    // Saving also restores: a soft-deleted row of this id is merged and its mark cleared, whatever
    // the map says.
    fields[size_t(at.deleted)] = false;
    for (const int position : at.booleans)
        normalizeBool(fields[size_t(position)]);
    if (at.quantity >= 0) {
        Value& quantity = fields[size_t(at.quantity)];
        // A whole number stays as it is, 0 and negative ones included; the fallback of 1 is only
        // for a value that cannot be read as one.
        if (!quantity.isInt())
            quantity = quantity.wholeNumber().value_or(1);
    }
    if (at.inReport >= 0)
        fields[size_t(at.inReport)] = fields[size_t(at.inReport)] == Value(true);
    return Row::fromJsonFields(*table_, std::move(fields));
}

bool SyncRepository::recordsHistory(const SaveOptions& options) const
{
    return table_->sqlName() == QLatin1String("ammo_lots") && options.recordHistory;
}

bool SyncRepository::needsOwnTransaction(const SaveOptions& options) const
{
    // A save without history writes a single row, which is atomic by itself. With history, a
    // failure between the two writes would leave a changed count without its history row.
    return recordsHistory(options) && options.ownTransaction;
}

QString SyncRepository::afterWrite(RowWriter& writer, const Row& row, const std::optional<Record>& stored,
                                   const SaveOptions& options) const
{
    const QString id = row.text(keys::id);
    if (!recordsHistory(options))
        return id;
    std::optional<qint64> previous;
    // A new lot, or one brought back from deletion, has no previous count. Saving 50 over a live
    // lot of 20 passes 20 and 50; over a deleted lot of 20 it passes none and 50.
    if (stored && !isDeletedRow(*stored))
        previous = quantityOf(*stored);
    // The count just written, as the row holds it: nothing is read back.
    const qint64 current = row.optionalInteger(keys::quantity).value_or(0);
    const std::optional<QString> historyRowId =
        recordAmmoChange(writer, id, previous, current, options.historyReason, clock_);
    if (options.historyRowId)
        *options.historyRowId = historyRowId;
    return id;
}

QString SyncRepository::saveOn(Connection& connection, const Record& map, const SaveOptions& options) const
{
    RowWriter writer(connection);
    return saveWith(writer, map, options);
}

QString SyncRepository::saveWith(RowWriter& writer, const Record& map, const SaveOptions& options) const
{
    // The lookup is part of the lambda so that the transaction, when there is one, covers the read
    // as well as the writes: the previous count given to the history is the one being replaced.
    const auto save = [&] {
        const std::optional<QString> givenId = idOf(map);
        const std::optional<Record> stored = givenId ? getOneOn(writer.connection(), *givenId) : std::nullopt;
        const Row row = stampedRow(writer.positionsIn(*table_), map, givenId, stored);
        writer.write(row, OnConflict::update);
        return afterWrite(writer, row, stored, options);
    };
    if (!needsOwnTransaction(options))
        return save();
    return inTransaction(writer.connection(), save);
}

QString SyncRepository::insertNewWith(RowWriter& writer, const Record& map, const SaveOptions& options) const
{
    // Tries the way without a read first and falls back to saveWith, within the same transaction
    // if one was opened. The history is handled once, since a run ends either in the afterWrite
    // below or in the one saveWith calls.
    const auto insert = [&] {
        std::optional<Row> row;
        try {
            row.emplace(stampedRow(writer.positionsIn(*table_), map, idOf(map), std::nullopt));
        } catch (const std::exception&) {
            // Not a whole record by itself: saved as saveWith saves it, over a stored record of its
            // id if there is one, failing as saveWith fails if there is none.
            return saveWith(writer, map, options);
        }
        if (!writer.write(*row, OnConflict::skip))
            return saveWith(writer, map, options); // a record of that id is stored after all
        return afterWrite(writer, *row, std::nullopt, options);
    };
    if (!needsOwnTransaction(options))
        return insert();
    return inTransaction(writer.connection(), insert);
}

QCoro::Task<QString> SyncRepository::save(Record map, SaveOptions options) const
{
    // options is copied, but its historyRowId still points at the caller's variable, which is
    // written on the worker and must stay alive until the task is done.
    QFuture<QString> future = database_->run([self = *this, map, options](Connection& connection) {
        return self.saveOn(connection, map, options);
    });
    co_return co_await future;
}

// Writes the whole stored record back with two values changed. It goes around stampedRow and
// afterWrite, so yes/no and quantity values are not reshaped, the creation time stays, and no
// ammunition history row is written.
void SyncRepository::setDeleted(Connection& connection, const QString& id, bool deleted) const
{
    std::optional<Record> stored = getOneOn(connection, id);
    if (!stored)
        return;
    stored->set(keys::deleted, deleted);
    stored->set(kUpdatedAt, nowMilliseconds());
    upsertRow(connection, fromJson_(*stored), EmptyFields::LeaveOut);
}

void SyncRepository::softDeleteOn(Connection& connection, const QString& id) const
{
    setDeleted(connection, id, true);
}

void SyncRepository::restoreDeletedOn(Connection& connection, const QString& id) const
{
    setDeleted(connection, id, false);
}

QCoro::Task<> SyncRepository::softDelete(QString id) const
{
    QFuture<void> future =
        database_->run([self = *this, id](Connection& connection) { self.softDeleteOn(connection, id); });
    co_await future;
}

QCoro::Task<> SyncRepository::restoreDeleted(QString id) const
{
    QFuture<void> future =
        database_->run([self = *this, id](Connection& connection) { self.restoreDeletedOn(connection, id); });
    co_await future;
}

} // namespace data
