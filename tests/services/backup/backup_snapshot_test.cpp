#include "app/services/backup/backup_snapshot.h"

#include "support/backup_collection.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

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
