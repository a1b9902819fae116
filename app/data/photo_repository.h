#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/tables/photos.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace data {

using PhotoList = std::vector<Photo>;
// Item id to that item's cover photo.
using CoverMap = std::map<QString, Photo>;

// The photos of items: each a cleaned picture file in the attachment folder, named by the row's
// id and ".jpg" or ".png", and a row of "photos". Among an item's live photos at most one is the
// cover and at most one shows the serial number; the first photo of an item becomes its cover,
// and deleting leaves one of the remaining photos as the cover. Made once at start-up.
class PhotoRepository {
public:
    PhotoRepository(AppDatabase& database, QString folder, Clock clock = systemClock());

    const QString& folder() const { return folder_; }

    // Cleans the picture at path (media::cleanPhotoBytes), writes it and inserts its row.
    // Throws PhotoPrivacyException for a picture that cannot be cleaned, writing nothing; when
    // the insert fails the written file is removed again.
    QCoro::Task<Photo> addFromFile(QString itemType, QString itemId, QString path);

    // The item's live photos: the cover first, then oldest first.
    std::unique_ptr<LiveQuery<PhotoList>> watchFor(const QString& itemType, const QString& itemId,
                                                   QObject* parent = nullptr) const;
    QCoro::Task<PhotoList> getFor(QString itemType, QString itemId) const;
    // Per item of the kind: its cover, or its oldest photo when none is marked.
    std::unique_ptr<LiveQuery<CoverMap>> watchCovers(const QString& itemType, QObject* parent = nullptr) const;

    QCoro::Task<> setCover(Photo photo);
    QCoro::Task<> setSerial(Photo photo, bool on);
    QCoro::Task<> setReportPicks(QString itemType, QString itemId, QSet<QString> ids);
    // Marks the row deleted without its marks, removes its file, and makes the oldest remaining
    // photo the cover when none is left.
    QCoro::Task<> remove(Photo photo);
    QCoro::Task<> deleteAllFor(QString itemType, QString itemId);

    // The photo's file in the attachment folder (see attachmentFileFor).
    QString fileFor(const Photo& photo) const;

    // The live photos of one item, on the worker's connection.
    static PhotoList listOn(Connection& connection, const QString& itemType, const QString& itemId);
    // The live photos of every item in one read, by the item's type and id joined by a colon,
    // each item's in the order listOn gives them.
    static QHash<QString, PhotoList> listEveryItemOn(Connection& connection);

private:
    DateTimeValue now() const;

    AppDatabase* database_;
    QString folder_;
    Clock clock_;
};

} // namespace data
