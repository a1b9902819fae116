#pragma once

#include "app/data/app_database.h"
#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace services {

// The records of one kind as they were before an action, in the order of the ids given to it
// (ids without a record left out). Handed back to undo or undoDelete. The actions keep of each
// record its id and the fields they changed, so that an undo puts back only those and leaves an
// edit of another field made meanwhile; a snapshot built from whole rows puts back every field.
struct UndoSnapshot {
    const models::TableItemKind* kind = nullptr;
    data::RecordList rows;

    // The ids of rows, in the same order.
    QStringList ids() const;
};

// The item actions that change several records of one kind together, or one record in a way the
// user can take back, and the clean-up of the attachment files of deleted records. Every action
// that writes several records writes them in one transaction; a failure rolls all of it back.
// A short-lived object over the open database and the two attachment stores (either may be absent).
// Each action's task holds its own copy of this object, so it may be kept and awaited after the
// ItemActions that made it is gone.
class ItemActions {
public:
    ItemActions(data::AppDatabase& database, data::PhotoRepository* photos, data::DocumentRepository* documents,
                Clock clock = systemClock());

    // Archives the records: archivedAt now; the reason when given (also empty); the notes when
    // given and the kind has dispositionNotes; today at 12:00 as disposedDate where none is stored.
    QCoro::Task<UndoSnapshot> archive(const models::TableItemKind& kind, QStringList ids,
                                      std::optional<QString> reason, std::optional<QString> notes = std::nullopt);
    // Soft-deletes the records; their attachments stay until finalizeDelete or the next purge.
    QCoro::Task<UndoSnapshot> softDeleteMany(const models::TableItemKind& kind, QStringList ids);
    // Stores the trimmed type in the kind's type field (a blank type clears it). Throws
    // ArgumentError "… have no type list" for a kind without one, before anything is read.
    QCoro::Task<UndoSnapshot> setType(const models::TableItemKind& kind, QStringList ids, QString type);
    QCoro::Task<> setReason(const models::TableItemKind& kind, QStringList ids, QString reason);
    // Takes the records out of the archive; the disposition fields stay.
    QCoro::Task<> restore(const models::TableItemKind& kind, QStringList ids);
    // Saves every snapshot row back: the fields it holds get their values from before.
    QCoro::Task<> undo(UndoSnapshot snapshot);
    // Clears the deleted flag of every snapshot record; later edits stay.
    QCoro::Task<> undoDelete(UndoSnapshot snapshot);
    // Deletes the photos and documents of the snapshot records that are still deleted or gone.
    QCoro::Task<> finalizeDelete(UndoSnapshot snapshot);
    // Deletes the live photos and documents of every deleted item and the documents of every
    // deleted trust.
    QCoro::Task<> purgeDeletedAttachments();

private:
    // The bodies of the actions that suspend more than once, over a copy of the object.
    static QCoro::Task<> finalizeDeleteWith(ItemActions self, UndoSnapshot snapshot);
    static QCoro::Task<> purgeDeletedAttachmentsWith(ItemActions self);

    // Writes the change of the rows read, on the worker, in one transaction; gives the snapshot
    // rows of what it changed.
    using RowsChange =
        std::function<data::RecordList(data::Connection&, const data::SyncRepository&, const data::RecordList& rows)>;

    data::SyncRepository repoOf(const models::TableItemKind& kind) const;
    // Reads the rows of the ids (the shared first step of archive, softDeleteMany and setType,
    // before any write and outside the transaction), then writes change in one transaction; one
    // job of the worker, so the thousands of rows of a large selection are read, written and
    // handed back without work on the UI thread.
    QCoro::Task<UndoSnapshot> changeRows(const models::TableItemKind& kind, QStringList ids, RowsChange change) const;
    // Saves each map in order, in one transaction.
    QCoro::Task<> saveAll(const models::TableItemKind& kind, data::RecordList maps) const;

    data::AppDatabase* database_;
    data::PhotoRepository* photos_;
    data::DocumentRepository* documents_;
    Clock clock_;
};

} // namespace services
