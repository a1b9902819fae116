/*
 * Runs PhotoRepository against a real database and a real folder, checking that the rows and the
 * picture files stay in step as photos are added, marked and removed. The fixture makes a JPEG
 * with camera details in it, hands it to the store and waits for each call to finish before the
 * next. Tests then read the row again through stored(), since the Photo they hold dates from
 * before the later writes. Throughout, an item's first photo becomes its cover, and many
 * expectations rest on the order in which photos were added.
 */
#include "app/data/photo_repository.h"

#include "app/data/statement.h"
#include "app/data/table_writes.h"
#include "app/media/photo_privacy.h"
#include "support/attachment_store_test.h"
#include "support/picture_bytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using data::Photo;
using data::PhotoList;
using data::PhotoRepository;

namespace {

const QString kFirearm = QStringLiteral("firearm");

class PhotoRepositoryTest : public AttachmentStoreTest {
protected:
    QString jpegFile(const QString& name = QStringLiteral("camera.JPG"))
    {
        const picture_bytes::JpegParts parts =
            picture_bytes::splitJpeg(picture_bytes::encoded(picture_bytes::twoColourImage(), "jpeg", 90));
        // Puts a segment with an Exif payload right after the head of the encoded picture. Without
        // it, the test that looks for camera details in the stored file would pass even if nothing
        // were removed.
        return picked(name, parts.head + picture_bytes::segment(0xE1, picture_bytes::exifPayload(1)) + parts.rest);
    }

    Photo add(const QString& itemId = QStringLiteral("f1"))
    {
        return await(store.addFromFile(kFirearm, itemId, jpegFile()));
    }

    PhotoList list(const QString& itemId = QStringLiteral("f1"))
    {
        return await(store.getFor(kFirearm, itemId));
    }

    // Reads the row by id alone, so it also finds a photo marked as deleted, which list() leaves
    // out. The id must exist, as the first row is taken unchecked.
    Photo stored(const QString& id)
    {
        return runOn(fixture.db, [id](data::Connection& connection) {
            return PhotoList{Photo(data::selectRows(connection, data::photosTable(), QStringLiteral("WHERE id = ?"), {id}).at(0))};
        }).front();
    }

    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // members.
    QStringList ids(const PhotoList& photos)
    {
        QStringList out;
        for (const Photo& photo : photos)
            out.append(photo.id());
        return out;
    }

    // Declared in the derived class, so it is built after the database and folder of the base and
    // destroyed before them.
    PhotoRepository store{fixture.db, folder, ticking()};
};

} // namespace

TEST_F(PhotoRepositoryTest, add_storesACleanedFileNamedByTheIdAndTheFirstBecomesTheCover)
{
    const Photo first = add();
    const Photo second = add();

    EXPECT_EQ(first.fileName(), first.id() + QStringLiteral(".jpg"));
    EXPECT_TRUE(first.isCover());
    EXPECT_FALSE(second.isCover());
    EXPECT_FALSE(first.isSerial());
    EXPECT_FALSE(first.inReport());
    EXPECT_EQ(first.caption(), std::nullopt);
    EXPECT_TRUE(first.createdAt().isUtc());
    EXPECT_EQ(first.createdAt(), first.updatedAt());
    // The value add() returns must equal the row read back, so callers can use it without reading
    // again.
    EXPECT_EQ(stored(first.id()), first);

    QFile file(store.fileFor(first));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(media::jpegHasMarker(file.readAll())) << "no camera details on disk";
    EXPECT_EQ(ids(list()), (QStringList{first.id(), second.id()}));
}

TEST_F(PhotoRepositoryTest, aPdfOrUnreadablePicture_isRefusedAndWritesNothing)
{
    // The second case has a picture's name but not its content, so judging by the extension alone
    // would let it through.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"scan.pdf", QByteArray("%PDF-1.4")}, {"broken.jpg", QByteArray("not a picture")}};
    for (const Case& c : cases) {
        EXPECT_THROW(await(store.addFromFile(kFirearm, QStringLiteral("f1"), picked(QString::fromLatin1(c.name), c.bytes))),
                     media::PhotoPrivacyException)
            << c.name;
    }
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(list().empty());
}

TEST_F(PhotoRepositoryTest, aFailedInsert_removesTheFileItHadWritten)
{
    // Added before the trigger exists, so the folder already holds one file that the failing add
    // must leave alone.
    add();
    // The trigger aborts any later insert into photos, which makes the database step of the next
    // add() fail. Had its file stayed behind, the folder would hold two entries instead of one.
    runOn(fixture.db, [](data::Connection& connection) { connection.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON photos BEGIN SELECT RAISE(ABORT, 'refused'); END")); });

    EXPECT_ANY_THROW(add());
    EXPECT_EQ(folderEntries().size(), 1) << "only the first photo's file";
}

TEST_F(PhotoRepositoryTest, deletingTheCover_makesTheOlderRemainingPhotoTheCover)
{
    const Photo cover = add();
    const Photo older = add();
    const Photo newer = add();

    await(store.remove(cover));

    // Removing keeps the row, marked as deleted and stripped of its cover and serial marks, while
    // the file itself goes.
    const Photo gone = stored(cover.id());
    EXPECT_TRUE(gone.deleted());
    EXPECT_FALSE(gone.isCover());
    EXPECT_FALSE(gone.isSerial());
    EXPECT_FALSE(QFileInfo::exists(store.fileFor(cover)));
    EXPECT_TRUE(stored(older.id()).isCover());
    EXPECT_FALSE(stored(newer.id()).isCover());
    EXPECT_EQ(ids(list()), (QStringList{older.id(), newer.id()}));
}

TEST_F(PhotoRepositoryTest, deletingAnotherPhoto_leavesTheCoverAndDeletingTheLastLeavesNone)
{
    const Photo cover = add();
    const Photo other = add();

    await(store.remove(other));
    EXPECT_TRUE(stored(cover.id()).isCover());

    // With no photo left there is none to take over the cover mark, and the removal must still
    // succeed.
    await(store.remove(stored(cover.id())));
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(PhotoRepositoryTest, setSerialOff_clearsTheMarkWhicheverPhotoHadIt)
{
    const Photo a = add();
    const Photo b = add();
    await(store.setSerial(a, true));
    EXPECT_TRUE(stored(a.id()).isSerial());

    // An item has at most one serial photo, so marking b takes the mark from a.
    await(store.setSerial(b, true));
    EXPECT_FALSE(stored(a.id()).isSerial());
    EXPECT_TRUE(stored(b.id()).isSerial());

    // Called with a although b holds the mark: switching off clears it for the item, not just for
    // the photo passed in.
    await(store.setSerial(a, false));
    EXPECT_FALSE(stored(a.id()).isSerial());
    EXPECT_FALSE(stored(b.id()).isSerial());
}

TEST_F(PhotoRepositoryTest, setCover_movesTheMark)
{
    const Photo a = add();
    const Photo b = add();
    await(store.setCover(b));
    EXPECT_FALSE(stored(a.id()).isCover());
    EXPECT_TRUE(stored(b.id()).isCover());
    // The cover is listed first, ahead of the older photo: a was added before b, yet b leads.
    EXPECT_EQ(ids(list()), (QStringList{b.id(), a.id()}));
}

TEST_F(PhotoRepositoryTest, setReportPicks_writesOnlyTheChangedRowsWithOneTime)
{
    const Photo a = add();
    const Photo b = add();
    const Photo c = add();
    // The picks are the full set wanted for the item. An id that matches no photo is passed over
    // without failing the call.
    await(store.setReportPicks(kFirearm, QStringLiteral("f1"), {a.id(), b.id(), QStringLiteral("not-a-photo")}));

    EXPECT_TRUE(stored(a.id()).inReport());
    EXPECT_TRUE(stored(b.id()).inReport());
    EXPECT_FALSE(stored(c.id()).inReport());
    EXPECT_EQ(stored(a.id()).updatedAt(), stored(b.id()).updatedAt());
    EXPECT_EQ(stored(c.id()).updatedAt(), c.updatedAt()) << "an unchanged photo is not written";

    const data::DateTimeValue before = stored(a.id()).updatedAt();
    // Picking the same two again changes nothing, so neither row is written; a rewritten row would
    // show in the time of its last update.
    await(store.setReportPicks(kFirearm, QStringLiteral("f1"), {a.id(), b.id()}));
    EXPECT_EQ(stored(a.id()).updatedAt(), before);
}

TEST_F(PhotoRepositoryTest, watchCovers_givesTheCoverOrTheOldestPhotoPerItem)
{
    const Photo f1Cover = add(QStringLiteral("f1"));
    add(QStringLiteral("f1"));
    const Photo f2Oldest = add(QStringLiteral("f2"));
    add(QStringLiteral("f2"));
    // f2 without any cover mark.
    runOn(fixture.db, [](data::Connection& connection) {
        // Done in SQL because the first add() for f2 had already made that photo the cover.
        connection.exec(QStringLiteral("UPDATE photos SET is_cover = 0 WHERE item_id = 'f2'"));
    });
    // f3Newer is added first and so starts as the cover; setCover() then moves the mark to
    // f3Older, added second. The mark must win over age here, as falling back to the oldest photo
    // would give f3Newer.
    const Photo f3Newer = add(QStringLiteral("f3"));
    const Photo f3Older = add(QStringLiteral("f3"));
    await(store.setCover(f3Older));

    auto covers = store.watchCovers(kFirearm);
    // Waiting for three entries is enough, because every write was finished before the watch
    // began.
    const data::CoverMap& map = waitUntil(*covers, [](const data::CoverMap& m) { return m.size() == 3; });
    EXPECT_EQ(map.at(QStringLiteral("f1")).id(), f1Cover.id());
    EXPECT_EQ(map.at(QStringLiteral("f2")).id(), f2Oldest.id());
    EXPECT_EQ(map.at(QStringLiteral("f3")).id(), f3Older.id());
    EXPECT_NE(map.at(QStringLiteral("f3")).id(), f3Newer.id());
    EXPECT_EQ(map.count(QStringLiteral("f4")), 0u);
}

TEST_F(PhotoRepositoryTest, deleteAllFor_removesEveryPhotoOfTheItemOnly)
{
    add(QStringLiteral("f1"));
    add(QStringLiteral("f1"));
    const Photo kept = add(QStringLiteral("f2"));

    await(store.deleteAllFor(kFirearm, QStringLiteral("f1")));

    EXPECT_TRUE(list(QStringLiteral("f1")).empty());
    EXPECT_EQ(ids(list(QStringLiteral("f2"))), QStringList{kept.id()});
    // Items share one folder, so the files are checked too: only the one belonging to f2 may
    // remain.
    EXPECT_EQ(folderEntries(), QStringList{kept.fileName()});
}

TEST_F(PhotoRepositoryTest, aRowWithAnUnsafeName_resolvesToAMissingFileAndDeletesNothingElse)
{
    const Photo photo = add();
    const QString outside = temp.path(QStringLiteral("keep.jpg"));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(outside).open(QIODevice::WriteOnly);
    runOn(fixture.db, [id = photo.id()](data::Connection& connection) {
        // Written straight into the row, since add() names files by their id and would not produce
        // a name that climbs out of the folder.
        data::Statement update = connection.prepare(QStringLiteral("UPDATE photos SET file_name = '../../keep.jpg' WHERE id = ?"));
        update.bind(1, id);
        update.run();
    });

    const Photo unsafe = stored(photo.id());
    EXPECT_FALSE(QFileInfo::exists(store.fileFor(unsafe)));
    // Removing such a photo must finish without an error and leave the file outside the folder in
    // place.
    await(store.remove(unsafe));
    EXPECT_TRUE(QFileInfo::exists(outside));
}
