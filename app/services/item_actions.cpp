#include "app/services/item_actions.h"

#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/tables/trusts.h"
#include "app/data/transaction.h"
#include "app/models/home_layout.h"
#include "app/util/errors.h"
#include "app/util/local_noon.h"

#include <QCoroFuture>
#include <QSet>

namespace services {

namespace keys = data::keys;

namespace {

const QString kTrustItemType = QStringLiteral("trust");

// The ids of the table's deleted records, read alone: at start-up the purge runs behind the lock
// over every record there is.
QSet<QString> deletedIdsOn(data::Connection& connection, const data::TableDeclaration& table)
{
    data::Statement select = connection.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 1")
                                                    .arg(data::quoteIdentifier(table.columnByKey(keys::id)->sqlName),
                                                         data::quoteIdentifier(table.sqlName()),
                                                         data::quoteIdentifier(table.columnByKey(keys::deleted)->sqlName)));
    QSet<QString> ids;
    while (select.step())
        ids.insert(select.text(0));
    return ids;
}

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

} // namespace

QStringList UndoSnapshot::ids() const
{
    QStringList list;
    for (const data::Record& row : rows)
        list.append(row.value(keys::id).toString());
    return list;
}

ItemActions::ItemActions(data::AppDatabase& database, data::PhotoRepository* photos,
                         data::DocumentRepository* documents, Clock clock)
    : database_(&database), photos_(photos), documents_(documents), clock_(std::move(clock))
{
}

data::SyncRepository ItemActions::repoOf(const models::TableItemKind& kind) const
{
    return kind.repo(*database_, clock_);
}

QCoro::Task<data::RecordList> ItemActions::rows(const models::TableItemKind& kind, QStringList ids) const
{
    QFuture<data::RecordList> future = database_->run([repo = repoOf(kind), ids](data::Connection& connection) {
        data::RecordList found;
        for (const QString& id : ids) {
            if (std::optional<data::Record> record = repo.getOneOn(connection, id))
                found.push_back(std::move(*record));
        }
        return found;
    });
    co_return co_await future;
}

QCoro::Task<> ItemActions::saveAll(const models::TableItemKind& kind, data::RecordList maps) const
{
    QFuture<void> future = database_->run([repo = repoOf(kind), maps](data::Connection& connection) {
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
    return archiveWith(*this, kind, std::move(ids), std::move(reason), std::move(notes));
}

QCoro::Task<UndoSnapshot> ItemActions::archiveWith(ItemActions self, const models::TableItemKind& kind, QStringList ids,
                                                   std::optional<QString> reason, std::optional<QString> notes)
{
    QCoro::Task<data::RecordList> reading = self.rows(kind, ids);
    data::RecordList before = co_await reading;
    const bool hasNotes = kind.hasField(QStringLiteral("dispositionNotes"));
    const QDateTime now = self.clock_();
    const qint64 disposedDate = localNoonMilliseconds(now);

    data::RecordList maps;
    for (const data::Record& row : before) {
        data::Record map{{keys::id, row.value(keys::id)}, {"archived", true}, {"archivedAt", now.toMSecsSinceEpoch()}};
        if (reason)
            map.set(QStringLiteral("dispositionReason"), *reason);
        if (hasNotes && notes)
            map.set(QStringLiteral("dispositionNotes"), *notes);
        if (row.value(QStringLiteral("disposedDate")).isNull())
            map.set(QStringLiteral("disposedDate"), disposedDate);
        maps.push_back(std::move(map));
    }
    QCoro::Task<> saving = self.saveAll(kind, maps);
    co_await saving;
    co_return UndoSnapshot{&kind, std::move(before)};
}

QCoro::Task<UndoSnapshot> ItemActions::softDeleteMany(const models::TableItemKind& kind, QStringList ids)
{
    return softDeleteManyWith(*this, kind, std::move(ids));
}

QCoro::Task<UndoSnapshot> ItemActions::softDeleteManyWith(ItemActions self, const models::TableItemKind& kind,
                                                          QStringList ids)
{
    QCoro::Task<data::RecordList> reading = self.rows(kind, ids);
    data::RecordList before = co_await reading;
    UndoSnapshot snapshot{&kind, std::move(before)};
    QFuture<void> future = self.database_->run([repo = self.repoOf(kind), found = snapshot.ids()](data::Connection& connection) {
        data::inTransaction(connection, [&] {
            for (const QString& id : found)
                repo.softDeleteOn(connection, id);
        });
    });
    co_await future;
    co_return snapshot;
}

QCoro::Task<UndoSnapshot> ItemActions::setType(const models::TableItemKind& kind, QStringList ids, QString type)
{
    return setTypeWith(*this, kind, std::move(ids), std::move(type));
}

QCoro::Task<UndoSnapshot> ItemActions::setTypeWith(ItemActions self, const models::TableItemKind& kind, QStringList ids,
                                                   QString type)
{
    const models::FieldSpec* field = models::typeFieldOf(kind);
    if (!field)
        throw ArgumentError((kind.plural() + QStringLiteral(" have no type list")).toStdString());
    QCoro::Task<data::RecordList> reading = self.rows(kind, ids);
    data::RecordList before = co_await reading;
    const QString trimmed = type.trimmed();
    const data::Value value = trimmed.isEmpty() ? data::Value() : data::Value(trimmed);

    data::RecordList maps;
    for (const data::Record& row : before)
        maps.push_back(data::Record{{keys::id, row.value(keys::id)}, {field->key, value}});
    QCoro::Task<> saving = self.saveAll(kind, maps);
    co_await saving;
    co_return UndoSnapshot{&kind, std::move(before)};
}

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
    for (const QString& id : ids)
        maps.push_back(data::Record{{keys::id, id}, {"archived", false}, {"archivedAt", data::Value()}});
    QCoro::Task<> saving = saveAll(kind, maps);
    co_await saving;
}

QCoro::Task<> ItemActions::undo(UndoSnapshot snapshot)
{
    QCoro::Task<> saving = saveAll(*snapshot.kind, snapshot.rows);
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
    co_await future;
}

QCoro::Task<> ItemActions::finalizeDelete(UndoSnapshot snapshot)
{
    return finalizeDeleteWith(*this, std::move(snapshot));
}

QCoro::Task<> ItemActions::finalizeDeleteWith(ItemActions self, UndoSnapshot snapshot)
{
    const data::SyncRepository repo = self.repoOf(*snapshot.kind);
    const QString itemType = snapshot.kind->id();
    for (const QString& id : snapshot.ids()) {
        QCoro::Task<std::optional<data::Record>> reading = repo.getOne(id);
        const std::optional<data::Record> record = co_await reading;
        if (record && !data::isDeletedRow(*record))
            continue; // restored meanwhile: its attachments stay
        if (self.photos_) {
            QCoro::Task<> removing = self.photos_->deleteAllFor(itemType, id);
            co_await removing;
        }
        if (self.documents_) {
            QCoro::Task<> removing = self.documents_->deleteAllFor(itemType, id);
            co_await removing;
        }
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
        const QSet<QString> ids = co_await reading;
        if (ids.isEmpty())
            continue;
        const QString itemType = kind->id();
        if (self.photos_) {
            QFuture<data::PhotoList> selecting = self.database_->run(
                [itemType](data::Connection& connection) { return livePhotosOfType(connection, itemType); });
            const data::PhotoList photos = co_await selecting;
            for (const data::Photo& photo : photos) {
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
