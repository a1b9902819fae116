/*
 * Stores each photo as a picture file plus a table row, and keeps the cover and serial marks of an
 * item in order. Database work is written as lambdas that take the worker's Connection, handed
 * either to database_->run and awaited or to a LiveQuery; they capture copies, not the repository.
 * Updates start from photoChange, and a mark moves by clearing it across the item before setting
 * it on one row. Adding writes the file before the row, while removing marks the row before it
 * deletes the file.
 */
#include "app/data/photo_repository.h"

#include "app/data/attachment_files.h"
#include "app/data/insert_record.h"
#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/media/photo_privacy.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace data {

namespace {

// The item type binds first and the item id second; clearFlag and listOn add further conditions
// behind these two.
const QString kItemWhere = QStringLiteral("\"item_type\" = ? AND \"item_id\" = ?");

PhotoList toPhotos(const std::vector<Row>& rows)
{
    PhotoList photos;
    photos.reserve(rows.size());
    for (const Row& row : rows)
        photos.emplace_back(row);
    return photos;
}

// Stamping here means an update built from it carries its new time; callers add only the fields
// they change.
InsertRecord photoChange(const DateTimeValue& updatedAt)
{
    InsertRecord change(photosTable());
    change.set(QStringLiteral("updatedAt"), updatedAt);
    return change;
}

// Clears the cover (or serial) mark of every row of the item that has it, deleted rows included.
void clearFlag(Connection& connection, const Photo& photo, bool cover, const DateTimeValue& now)
{
    // The change is set by field key while the WHERE clause names the SQL column, so the mark
    // needs both spellings.
    const QString key = cover ? QStringLiteral("isCover") : QStringLiteral("isSerial");
    const QString column = cover ? QStringLiteral("\"is_cover\"") : QStringLiteral("\"is_serial\"");
    InsertRecord change = photoChange(now);
    change.set(key, false);
    // Matching only rows that have the mark leaves the updatedAt of the item's other rows alone.
    updateWhere(connection, change, kItemWhere + QStringLiteral(" AND ") + column + QStringLiteral(" = 1"),
                {photo.itemType(), photo.itemId()});
}

// The clearing must come first, since it would otherwise take the mark off the new cover too. One
// transaction around both steps keeps a failure between them from leaving the item without its
// cover.
void makeCover(Connection& connection, const Photo& photo, const DateTimeValue& now)
{
    inTransaction(connection, [&] {
        clearFlag(connection, photo, true, now);
        InsertRecord change = photoChange(now);
        change.set(QStringLiteral("isCover"), true);
        updateById(connection, change, photo.id());
    });
}

} // namespace

PhotoRepository::PhotoRepository(AppDatabase& database, QString folder, Clock clock)
    : database_(&database), folder_(std::move(folder)), clock_(std::move(clock))
{
}

DateTimeValue PhotoRepository::now() const
{
    // The clock gives milliseconds and the stamp is built from a count 1000 times finer: 1,500
    // becomes 1,500,000.
    return DateTimeValue::utc(clock_().toMSecsSinceEpoch() * 1000);
}

QString PhotoRepository::fileFor(const Photo& photo) const
{
    return attachmentFileFor(folder_, photo.fileName(), photo.id());
}

// Sorting the cover mark downwards puts 1 before 0, so the front is the cover, or the oldest photo
// when none is marked. remove() relies on that front.
PhotoList PhotoRepository::listOn(Connection& connection, const QString& itemType, const QString& itemId)
{
    return toPhotos(selectRows(connection, photosTable(),
                               QStringLiteral("WHERE ") + kItemWhere
                                   + QStringLiteral(" AND \"deleted\" = 0 ORDER BY \"is_cover\" DESC, \"created_at\" ASC"),
                               {itemType, itemId}));
}

QHash<QString, PhotoList> PhotoRepository::listEveryItemOn(Connection& connection)
{
    QHash<QString, PhotoList> photos;
    // The sort runs over the whole table, yet appending in that order leaves each item's own list
    // cover first, then oldest first.
    for (const Row& row : selectRows(connection, photosTable(),
                                     QStringLiteral("WHERE \"deleted\" = 0 ORDER BY \"is_cover\" DESC, \"created_at\" ASC"))) {
        Photo photo(row);
        // The key is worked out before push_back moves the photo, so its type and id are still
        // there to read. Type "a" with id "7" gives "a:7".
        photos[photo.itemType() + u':' + photo.itemId()].push_back(std::move(photo));
    }
    return photos;
}

QCoro::Task<Photo> PhotoRepository::addFromFile(QString itemType, QString itemId, QString path)
{
    // The id is made before anything is stored because it names the file as well as the row.
    const QString id = newId();
    const QString folder = folder_;
    const DateTimeValue stamp = now();
    AppDatabase* database = database_;
    // Reading, cleaning and writing a picture takes a tenth of a second or more: not on the UI thread.
    QFuture<QString> storing = runOnWorker([id, folder, path] {
        // The stored extension comes from the cleaned picture; the suffix of path is only handed
        // to the cleaning.
        const media::CleanedPhoto cleaned = media::cleanPhotoBytes(readWholeFile(path), QFileInfo(path).suffix());
        const QString fileName = id + cleaned.extension;
        writeAttachmentFile(folder, fileName, cleaned.bytes);
        return fileName;
    });
    // A failure while reading, cleaning or writing comes out here, before the insert is started.
    const QString fileName = co_await storing;

    QFuture<PhotoList> future = database->run([=](Connection& connection) {
        // Deleted rows are not listed, so a photo added after all the others were deleted becomes
        // the cover again.
        const bool first = listOn(connection, itemType, itemId).empty();
        // The values go in by position, so this order has to follow the table's fields; first
        // fills the cover mark, and stamp fills two places.
        const Photo row(std::vector<Value>{id, stamp, stamp, false, itemType, itemId, fileName, first, false, Value(),
                                           false});
        insertRow(connection, row);
        return PhotoList{row};
    });
    std::optional<PhotoList> added;
    try {
        added = co_await future;
    } catch (...) {
        // No file without its row.
        QFile::remove(QDir(folder).filePath(fileName));
        // The caller still gets the insert's own failure once the file is gone.
        throw;
    }
    co_return added->front();
}

std::unique_ptr<LiveQuery<PhotoList>> PhotoRepository::watchFor(const QString& itemType, const QString& itemId,
                                                                QObject* parent) const
{
    // The query lives on after this call, so its lambda keeps copies of the type and id rather
    // than the references.
    return std::make_unique<LiveQuery<PhotoList>>(
        database_->worker(), QSet<QString>{photosTable().sqlName()},
        [itemType, itemId](Connection& connection) { return listOn(connection, itemType, itemId); }, parent);
}

QCoro::Task<PhotoList> PhotoRepository::getFor(QString itemType, QString itemId) const
{
    QFuture<PhotoList> future =
        database_->run([itemType, itemId](Connection& connection) { return listOn(connection, itemType, itemId); });
    co_return co_await future;
}

std::unique_ptr<LiveQuery<CoverMap>> PhotoRepository::watchCovers(const QString& itemType, QObject* parent) const
{
    return std::make_unique<LiveQuery<CoverMap>>(
        database_->worker(), QSet<QString>{photosTable().sqlName()},
        [itemType](Connection& connection) {
            CoverMap covers;
            const PhotoList photos = toPhotos(selectRows(
                connection, photosTable(),
                QStringLiteral("WHERE \"item_type\" = ? AND \"deleted\" = 0 ORDER BY \"created_at\" ASC"), {itemType}));
            // Rows come oldest first, so an item's first row is held until a marked one replaces
            // it. With A unmarked, B the cover and C unmarked, A is held, B takes its place and C
            // changes nothing.
            for (const Photo& photo : photos) {
                const auto held = covers.find(photo.itemId());
                if (held == covers.end())
                    covers.emplace(photo.itemId(), photo);
                else if (photo.isCover() && !held->second.isCover())
                    held->second = photo;
            }
            return covers;
        },
        parent);
}

QCoro::Task<> PhotoRepository::setCover(Photo photo)
{
    const DateTimeValue stamp = now();
    QFuture<void> future = database_->run([photo, stamp](Connection& connection) { makeCover(connection, photo, stamp); });
    co_await future;
}

QCoro::Task<> PhotoRepository::setSerial(Photo photo, bool on)
{
    const DateTimeValue stamp = now();
    QFuture<void> future = database_->run([photo, on, stamp](Connection& connection) {
        // Clearing and setting share a transaction, so a failure leaves the earlier mark in place.
        // With on false only the clearing runs.
        inTransaction(connection, [&] {
            clearFlag(connection, photo, false, stamp);
            if (on) {
                InsertRecord change = photoChange(stamp);
                change.set(QStringLiteral("isSerial"), true);
                updateById(connection, change, photo.id());
            }
        });
    });
    co_await future;
}

QCoro::Task<> PhotoRepository::setReportPicks(QString itemType, QString itemId, QSet<QString> ids)
{
    const DateTimeValue stamp = now();
    QFuture<void> future = database_->run([itemType, itemId, ids, stamp](Connection& connection) {
        inTransaction(connection, [&] {
            // Only the item's live photos are compared with ids; an id from elsewhere has no
            // effect.
            for (const Photo& photo : listOn(connection, itemType, itemId)) {
                const bool wanted = ids.contains(photo.id());
                // A photo already as wanted is skipped, which keeps its updatedAt.
                if (wanted == photo.inReport())
                    continue;
                InsertRecord change = photoChange(stamp);
                change.set(QStringLiteral("inReport"), wanted);
                updateById(connection, change, photo.id());
            }
        });
    });
    co_await future;
}

QCoro::Task<> PhotoRepository::remove(Photo photo)
{
    const DateTimeValue stamp = now();
    QFuture<void> marked = database_->run([photo, stamp](Connection& connection) {
        InsertRecord change = photoChange(stamp);
        // Dropping both marks with the deletion keeps a deleted row from holding the cover or
        // serial mark.
        change.set(QStringLiteral("deleted"), true).set(QStringLiteral("isCover"), false).set(QStringLiteral("isSerial"), false);
        updateById(connection, change, photo.id());
    });
    // The file goes only after the row is marked: if the update throws, the picture is still there
    // for its live row.
    co_await marked;

    removeAttachmentFile(folder_, fileFor(photo));

    const DateTimeValue later = now();
    QFuture<void> covered = database_->run([photo, later](Connection& connection) {
        // The photo just marked is no longer listed. Without a cover the front is the oldest one
        // left, and with no photos left nothing is marked.
        const PhotoList remaining = listOn(connection, photo.itemType(), photo.itemId());
        const bool hasCover =
            std::any_of(remaining.begin(), remaining.end(), [](const Photo& p) { return p.isCover(); });
        if (!remaining.empty() && !hasCover)
            makeCover(connection, remaining.front(), later);
    });
    co_await covered;
}

QCoro::Task<> PhotoRepository::deleteAllFor(QString itemType, QString itemId)
{
    QCoro::Task<PhotoList> listing = getFor(itemType, itemId);
    // The list is taken once, and the removals then run one after another, each finishing its
    // cover step before the next begins. With three photos the cover passes on twice, and the last
    // removal leaves none.
    const PhotoList photos = co_await listing;
    for (const Photo& photo : photos) {
        QCoro::Task<> removal = remove(photo);
        co_await removal;
    }
}

} // namespace data
