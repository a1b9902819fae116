/*
 * Changes records in batches, each in one transaction on the database worker, and returns
 * snapshots for undoing archive, delete and type changes. Those three go through changeRows, which
 * loads the records, hands them to a change function and wraps the earlier values it returns in a
 * snapshot. undo saves these values again, while undoDelete needs only the snapshot's ids.
 * Attachments are removed in a separate step: finalizeDelete does it for the records of one
 * snapshot, purgeDeletedAttachments for all records marked deleted.
 */
#include "app/services/item_actions.h"

#include "app/data/free_where_made.h"
#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/tables/trusts.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/util/errors.h"
#include "app/util/local_noon.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QSet>

namespace services {

namespace keys = data::keys;

namespace {

// Trusts are purged apart from the item kinds, through their own table, so their item type is
// spelled out here.
const QString kTrustItemType = QStringLiteral("trust");

// The ids of the table's deleted records, read alone: at start-up the purge runs behind the lock
// over every record there is.
QSet<QString> deletedIdsOn(data::Connection& connection, const data::TableDeclaration& table)
{
    // The names come from the table's declaration, so the same query serves the kinds and the
    // trusts. The table must declare both the id and the deleted column, as the lookups are
    // dereferenced unchecked.
    data::Statement select = connection.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1")
                                                    .arg(data::quoteIdentifier(table.columnByKey(keys::id)->sqlName),
                                                         data::quoteIdentifier(table.sqlName()),
                                                         data::quoteIdentifier(table.columnByKey(keys::deleted)->sqlName)));
    QSet<QString> ids;
    while (select.step())
        ids.insert(select.text(0));
    return ids;
}

// One query fetches the photos of the whole item type, and the callers then keep those whose item
// id is in their set, instead of running a query for each record.
data::PhotoList livePhotosOfType(data::Connection& connection, const QString& itemType)
{
    data::PhotoList photos;
    for (const data::Row& row : data::selectRows(connection, data::photosTable(),
                                                 QStringLiteral("WHERE \"item_type\" = ? AND \"deleted\" = 0"), {itemType}))
        photos.emplace_back(row);
    return photos;
}

data::DocumentList liveDocumentsOfType(data::Connection& connection, const QString& itemType)
{
    data::DocumentList documents;
    for (const data::Row& row : data::selectRows(connection, data::documentsTable(),
                                                 QStringLiteral("WHERE \"item_type\" = ? AND \"deleted\" = 0"), {itemType}))
        documents.emplace_back(row);
    return documents;
}

// The records of the ids, in the order given, ids without a record left out.
data::RecordList rowsOn(data::Connection& connection, const data::SyncRepository& repo, const QStringList& ids)
{
    data::RecordList found;
    found.reserve(size_t(ids.size()));
    for (const QString& id : ids) {
        if (std::optional<data::Record> record = repo.getOneOn(connection, id))
            found.push_back(std::move(*record));
    }
    return found;
}

// Saves the map onto its record and gives the record's id and the values that the fields of the
// map held before: what an undo of the change puts back.
data::Record saveKeepingBefore(data::Connection& connection, const data::SyncRepository& repo, const data::Record& row,
                               const data::Record& map)
{
    // The map includes the id, so the result can be saved by itself as an undo. If a field goes
    // from "A" to "B", the result holds the id and "A". The values come from the row loaded
    // earlier, not from the table.
    data::Record before;
    for (const QString& key : map.keys())
        before.set(key, row.value(key));
    repo.saveOn(connection, map);
    return before;
}

// The live photos and documents of the records among ids that are still deleted or no longer
// exist: what finishing a delete removes.
struct Leftovers {
    data::PhotoList photos;
    data::DocumentList documents;
};

// Checks each id afresh instead of relying on the snapshot, as a record may have been restored
// since. The two flags tell whether there is a repository to remove photos or documents with;
// without one they are not even read.
Leftovers leftoversOn(data::Connection& connection, const data::SyncRepository& repo, const QString& itemType,
                      const QStringList& ids, bool withPhotos, bool withDocuments)
{
    QSet<QString> gone;
    for (const QString& id : ids) {
        const std::optional<data::Record> record = repo.getOneOn(connection, id);
        if (!record || data::isDeletedRow(*record))
            gone.insert(id);
    }
    Leftovers leftovers;
    // When every record has been restored, the attachment queries are spared.
    if (gone.isEmpty())
        return leftovers;
    if (withPhotos) {
        for (data::Photo& photo : livePhotosOfType(connection, itemType))
            if (gone.contains(photo.itemId()))
                leftovers.photos.push_back(std::move(photo));
    }
    if (withDocuments) {
        for (data::ItemDocument& document : liveDocumentsOfType(connection, itemType))
            if (gone.contains(document.itemId()))
                leftovers.documents.push_back(std::move(document));
    }
    return leftovers;
}

} // namespace

// Relies on each snapshot row carrying its id, which all the change functions here put in.
QStringList UndoSnapshot::ids() const
{
    QStringList list;
    for (const data::Record& row : rows)
        list.append(row.value(keys::id).toString());
    return list;
}

// The database and both repositories are held as plain pointers and must outlive this object and
// its running tasks. Either repository may be null, and attachments of that sort are then left
// alone.
ItemActions::ItemActions(data::AppDatabase& database, data::PhotoRepository* photos,
                         data::DocumentRepository* documents, Clock clock)
    : database_(&database), photos_(photos), documents_(documents), clock_(std::move(clock))
{
}

// Makes a repository for each call. The jobs capture it by value, so they need not refer back to
// this object on the worker.
data::SyncRepository ItemActions::repoOf(const models::TableItemKind& kind) const
{
    return kind.repo(*database_, clock_);
}

QCoro::Task<UndoSnapshot> ItemActions::changeRows(const models::TableItemKind& kind, QStringList ids,
                                                  RowsChange change) const
{
    // The rows travel as a shared list: awaiting a future copies its result, and a copy of
    // thousands of records would hold up the UI thread.
    QFuture<std::shared_ptr<data::RecordList>> future = database_->run(
        [repo = repoOf(kind), ids = std::move(ids), change = std::move(change)](data::Connection& connection) {
            // All records are read before the first write, so an id given twice yields the
            // untouched values both times. Ids without a record drop out, and the snapshot can be
            // shorter than the list of ids.
            const data::RecordList rows = rowsOn(connection, repo, ids);
            return std::make_shared<data::RecordList>(
                data::inTransaction(connection, [&] { return change(connection, repo, rows); }));
        });
    const std::shared_ptr<data::RecordList> before = co_await future;
    // Nothing else reads the shared list after this, so its records can be moved out. The snapshot
    // stores the kind's address, so the kind must outlive it.
    co_return UndoSnapshot{&kind, std::move(*before)};
}

QCoro::Task<> ItemActions::saveAll(const models::TableItemKind& kind, data::RecordList maps) const
{
    // The maps are moved into the job and freed on the worker with it.
    QFuture<void> future = database_->run([repo = repoOf(kind), maps = std::move(maps)](data::Connection& connection) {
        // A single transaction around the loop keeps a batch from being saved in part.
        data::inTransaction(connection, [&] {
            for (const data::Record& map : maps)
                repo.saveOn(connection, map);
        });
    });
    co_await future;
}

QCoro::Task<UndoSnapshot> ItemActions::archive(const models::TableItemKind& kind, QStringList ids,
                                               std::optional<QString> reason, std::optional<QString> notes)
{
    const bool hasNotes = kind.hasField(QStringLiteral("dispositionNotes"));
    // The clock is read once, before the job is queued, so all records of the batch get the same
    // archive time and the same default disposal date.
    const QDateTime now = clock_();
    const qint64 archivedAt = now.toMSecsSinceEpoch();
    const qint64 disposedDate = localNoonMilliseconds(now);
    RowsChange change = [reason, notes, hasNotes, archivedAt, disposedDate](data::Connection& connection,
                                                                             const data::SyncRepository& repo,
                                                                             const data::RecordList& rows) {
        data::RecordList before;
        before.reserve(rows.size());
        for (const data::Record& row : rows) {
            data::Record map{{keys::id, row.value(keys::id)}, {"archived", true}, {"archivedAt", archivedAt}};
            // A field left out of the map is neither written nor recorded in the snapshot, so a
            // missing reason leaves the stored one alone, and so does the undo.
            if (reason)
                map.set(QStringLiteral("dispositionReason"), *reason);
            if (hasNotes && notes)
                map.set(QStringLiteral("dispositionNotes"), *notes);
            // A disposal date already entered is kept. With none, the default is set and the
            // snapshot records the null, so undo empties the field again.
            if (row.value(QStringLiteral("disposedDate")).isNull())
                map.set(QStringLiteral("disposedDate"), disposedDate);
            before.push_back(saveKeepingBefore(connection, repo, row, map));
        }
        return before;
    };
    QCoro::Task<UndoSnapshot> changing = changeRows(kind, std::move(ids), std::move(change));
    co_return co_await std::move(changing);
}

QCoro::Task<UndoSnapshot> ItemActions::softDeleteMany(const models::TableItemKind& kind, QStringList ids)
{
    RowsChange change = [](data::Connection& connection, const data::SyncRepository& repo, const data::RecordList& rows) {
        data::RecordList before;
        before.reserve(rows.size());
        for (const data::Record& row : rows) {
            repo.softDeleteOn(connection, row.value(keys::id).toString());
            // The row was loaded before the delete, so it still has the earlier flag. The record's
            // other fields are not needed, as undoDelete works from the id.
            before.push_back(data::Record{{keys::id, row.value(keys::id)}, {keys::deleted, row.value(keys::deleted)}});
        }
        return before;
    };
    QCoro::Task<UndoSnapshot> changing = changeRows(kind, std::move(ids), std::move(change));
    co_return co_await std::move(changing);
}

QCoro::Task<UndoSnapshot> ItemActions::setType(const models::TableItemKind& kind, QStringList ids, QString type)
{
    const models::FieldSpec* field = models::typeFieldOf(kind);
    // Thrown inside a coroutine, so the caller meets the error when awaiting the task; no job has
    // been queued by then.
    if (!field)
        throw ArgumentError((kind.plural() + QStringLiteral(" have no type list")).toStdString());
    const QString trimmed = type.trimmed();
    // A blank type clears the field: "  " is stored as null, and " Rifle " as "Rifle".
    const data::Value value = trimmed.isEmpty() ? data::Value() : data::Value(trimmed);
    RowsChange change = [key = field->key, value](data::Connection& connection, const data::SyncRepository& repo,
                                                  const data::RecordList& rows) {
        data::RecordList before;
        before.reserve(rows.size());
        for (const data::Record& row : rows) {
            const data::Record map{{keys::id, row.value(keys::id)}, {key, value}};
            before.push_back(saveKeepingBefore(connection, repo, row, map));
        }
        return before;
    };
    QCoro::Task<UndoSnapshot> changing = changeRows(kind, std::move(ids), std::move(change));
    co_return co_await std::move(changing);
}

// Writes the reason as given, neither trimmed nor checked for being empty, and returns no snapshot
// to undo it with.
QCoro::Task<> ItemActions::setReason(const models::TableItemKind& kind, QStringList ids, QString reason)
{
    data::RecordList maps;
    for (const QString& id : ids)
        maps.push_back(data::Record{{keys::id, id}, {"dispositionReason", reason}});
    QCoro::Task<> saving = saveAll(kind, maps);
    co_await saving;
}

QCoro::Task<> ItemActions::restore(const models::TableItemKind& kind, QStringList ids)
{
    data::RecordList maps;
    // Only the archive mark and its time are reset; the reason, notes and disposal date stay.
    // Archiving the record again therefore keeps the earlier disposal date, because archive sets
    // only a null one.
    for (const QString& id : ids)
        maps.push_back(data::Record{{keys::id, id}, {"archived", false}, {"archivedAt", data::Value()}});
    QCoro::Task<> saving = saveAll(kind, maps);
    co_await saving;
}

QCoro::Task<> ItemActions::undo(UndoSnapshot snapshot)
{
    // The rows hold just the id and the fields the change touched, so the saved maps name no other
    // field.
    QCoro::Task<> saving = saveAll(*snapshot.kind, std::move(snapshot.rows));
    co_await saving;
}

QCoro::Task<> ItemActions::undoDelete(UndoSnapshot snapshot)
{
    QFuture<void> future =
        database_->run([repo = repoOf(*snapshot.kind), ids = snapshot.ids()](data::Connection& connection) {
            data::inTransaction(connection, [&] {
                for (const QString& id : ids)
                    repo.restoreDeletedOn(connection, id);
            });
        });
    // The job already has its own list of ids, built when it was queued above, so the rows can be
    // given up before it finishes.
    data::freeWhereMade(std::move(snapshot.rows), data::MadeOn::pool(), data::HeldSize::ordinary);
    co_await future;
}

QCoro::Task<> ItemActions::finalizeDelete(UndoSnapshot snapshot)
{
    // The coroutine works on its own copy of this object, so it does not depend on the original
    // still being there after an await. The copy shares the same database and repository pointers.
    return finalizeDeleteWith(*this, std::move(snapshot));
}

QCoro::Task<> ItemActions::finalizeDeleteWith(ItemActions self, UndoSnapshot snapshot)
{
    // One job finds what is left to remove: a record restored meanwhile keeps its attachments.
    QFuture<Leftovers> reading = self.database_->run(
        [repo = self.repoOf(*snapshot.kind), itemType = snapshot.kind->id(), ids = snapshot.ids(),
         withPhotos = self.photos_ != nullptr, withDocuments = self.documents_ != nullptr](data::Connection& connection) {
            return leftoversOn(connection, repo, itemType, ids, withPhotos, withDocuments);
        });
    data::freeWhereMade(std::move(snapshot.rows), data::MadeOn::pool(), data::HeldSize::ordinary);
    const Leftovers leftovers = co_await reading;
    // With no photo repository the list is empty, so the null pointer is never used; the same
    // holds for the documents below. Each removal is awaited before the next one starts.
    for (const data::Photo& photo : leftovers.photos) {
        QCoro::Task<> removing = self.photos_->remove(photo);
        co_await removing;
    }
    for (const data::ItemDocument& document : leftovers.documents) {
        QCoro::Task<> removing = self.documents_->remove(document);
        co_await removing;
    }
}

QCoro::Task<> ItemActions::purgeDeletedAttachments()
{
    return purgeDeletedAttachmentsWith(*this);
}

QCoro::Task<> ItemActions::purgeDeletedAttachmentsWith(ItemActions self)
{
    for (const models::TableItemKind* kind : models::allKinds()) {
        QFuture<QSet<QString>> reading = self.database_->run(
            [table = &kind->table(*self.database_)](data::Connection& connection) { return deletedIdsOn(connection, *table); });
        // Holds only records still stored with the deleted mark. Unlike finalizeDelete, this does
        // not find attachments whose record no longer exists.
        const QSet<QString> ids = co_await reading;
        // Kinds without deleted records cost one small query and no reading of attachments.
        if (ids.isEmpty())
            continue;
        const QString itemType = kind->id();
        if (self.photos_) {
            QFuture<data::PhotoList> selecting = self.database_->run(
                [itemType](data::Connection& connection) { return livePhotosOfType(connection, itemType); });
            const data::PhotoList photos = co_await selecting;
            for (const data::Photo& photo : photos) {
                // The query returned the attachments of live records too, so this check is what
                // keeps them from being removed.
                if (!ids.contains(photo.itemId()))
                    continue;
                QCoro::Task<> removing = self.photos_->remove(photo);
                co_await removing;
            }
        }
        if (self.documents_) {
            QFuture<data::DocumentList> selecting = self.database_->run(
                [itemType](data::Connection& connection) { return liveDocumentsOfType(connection, itemType); });
            const data::DocumentList documents = co_await selecting;
            for (const data::ItemDocument& document : documents) {
                if (!ids.contains(document.itemId()))
                    continue;
                QCoro::Task<> removing = self.documents_->remove(document);
                co_await removing;
            }
        }
    }

    // Trusts come last and only their documents are purged; no photos are looked up for them.
    QFuture<QSet<QString>> reading = self.database_->run(
        [](data::Connection& connection) { return deletedIdsOn(connection, data::trustsTable()); });
    const QSet<QString> deletedTrusts = co_await reading;
    if (deletedTrusts.isEmpty() || !self.documents_)
        co_return;
    QFuture<data::DocumentList> selecting = self.database_->run(
        [](data::Connection& connection) { return liveDocumentsOfType(connection, kTrustItemType); });
    const data::DocumentList documents = co_await selecting;
    for (const data::ItemDocument& document : documents) {
        if (!deletedTrusts.contains(document.itemId()))
            continue;
        QCoro::Task<> removing = self.documents_->remove(document);
        co_await removing;
    }
}

} // namespace services
