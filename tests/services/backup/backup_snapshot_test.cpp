/*
 * Checks which rows and files a snapshot of a collection takes in. Each test alters the
 * collection's database or photos folder first and then compares the names, or the number, of the
 * files listed. Rows and files follow different rules: a row is kept even when its file is not
 * listed. The last test also measures how long taking the snapshot holds up the event loop.
 */
#include "app/services/backup/backup_snapshot.h"

#include "support/backup_collection.h"
#include "support/ui_gap_watch.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

// Keeps the order of the snapshot, which the tests compare as well: photo, document, then tile
// picture.
QStringList namesOf(const BackupSnapshot& snapshot)
{
    QStringList names;
    for (const auto& [name, path] : snapshot.files)
        names.append(name);
    return names;
}

} // namespace

TEST(BackupSnapshotTest, holdsEveryRowAndTheFilesOfLiveRowsAndTileOnce)
{
    BackupCollection collection;
    const BackupSnapshot snapshot = collection.snapshot();
    EXPECT_EQ(snapshot.schemaVersion, 14);
    EXPECT_EQ(snapshot.createSql.size(), 13);
    EXPECT_TRUE(snapshot.createSql.value(QStringLiteral("photos")).startsWith(QStringLiteral("CREATE TABLE")));
    // Both photo rows are held, although only p1.jpg is listed among the files.
    EXPECT_EQ(snapshot.tables.value(QStringLiteral("photos")).rows.size(), 2u);
    EXPECT_EQ(namesOf(snapshot), (QStringList{"p1.jpg", "d1.pdf", "tile-1.png"}));
}

TEST(BackupSnapshotTest, aStoredFullPathCountsOnlyForARegularFileInsideThePhotosFolder)
{
    BackupCollection collection;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("secret.txt"));
    BackupCollection::writeFile(outside, "not an attachment");
    const QString sub = QDir(collection.photosDir).filePath(QStringLiteral("old"));
    QDir().mkpath(sub);
    BackupCollection::writeFile(QDir(sub).filePath(QStringLiteral("kept.pdf")), "older layout");
    // The link lies inside the photos folder but leads out of it, so judging by the stored path
    // alone would take it.
    QFile::link(outside, QDir(sub).filePath(QStringLiteral("link.pdf")));

    struct Case {
        QString stored;
        bool taken;
    } cases[] = {
        {QDir(sub).filePath(QStringLiteral("kept.pdf")), true},
        {outside, false},
        {QDir(sub).filePath(QStringLiteral("link.pdf")), false},
        {QDir(collection.photosDir).filePath(QStringLiteral("../photos/old/missing.pdf")), false},
    };
    for (const Case& c : cases) {
        // Has no WHERE, so every document row names the path of the current case and no earlier
        // one remains.
        collection.exec(QStringLiteral("UPDATE documents SET file_name = '%1'").arg(c.stored));
        const BackupSnapshot snapshot = collection.snapshot();
        const QString name = QFileInfo(c.stored).fileName();
        EXPECT_EQ(namesOf(snapshot).contains(name), c.taken) << c.stored.toStdString();
    }
}

TEST(BackupSnapshotTest, aMissingTilePictureIsLeftOut)
{
    BackupCollection collection;
    QFile::remove(QDir(collection.photosDir).filePath(QStringLiteral("tile-1.png")));
    EXPECT_EQ(namesOf(collection.snapshot()), (QStringList{"p1.jpg", "d1.pdf"}));
}

// Listing the files of tens of thousands of rows takes a second or more; it runs on a worker
// thread, so the event loop keeps turning while the snapshot is taken. The rows keep full paths,
// as older versions did, to files in a folder inside the photos folder: each is looked up twice
// and its path resolved.
TEST(BackupSnapshotTest, theFilesAreListedWhileTheEventLoopRuns)
{
    constexpr int count = inputSizedForThisBuild(40'000);
    BackupCollection collection;
    const QDir older(QDir(collection.photosDir).filePath(QStringLiteral("older")));
    ASSERT_TRUE(older.mkpath(QStringLiteral(".")));
    // A single statement makes all the rows, numbered from 1 to count, with names that match the
    // files written below.
    collection.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO photos (id, created_at, updated_at, deleted, item_type, item_id, file_name, is_cover, is_serial, "
        "in_report) SELECT 'many-' || i, 0, 0, 0, 'firearm', 'f1', '%2/many-' || i || '.jpg', 0, 0, 0 FROM n")
                        .arg(count)
                        .arg(older.absolutePath()));
    for (int i = 1; i <= count; ++i)
        BackupCollection::writeFile(older.filePath(QStringLiteral("many-%1.jpg").arg(i)), "x");
    // Started only after the rows and files are made, so the time spent on them is not counted as
    // a gap.
    UiGapWatch watch;
    const BackupSnapshot snapshot = collection.snapshot();
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);
    // The three more are the files the collection lists by itself: p1.jpg, d1.pdf and tile-1.png.
    EXPECT_EQ(snapshot.files.size(), std::size_t(count) + 3);
}
