/*
 * Runs moveIncomingIntoPlace on real files in a temporary folder, with the wait, and in one test
 * also the rename, replaced by lambdas. One test makes the first renames throw and expects the new
 * bytes in the end; the other blocks the target with a folder and expects the incoming file to
 * outlive the error.
 */
#include "app/services/backup/attachment_install.h"

#include "app/util/atomic_file.h"
#include "app/util/file_system_error.h"
#include "support/backup_collection.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace services;

namespace {

struct InstallTest : ::testing::Test {
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("source.bin"));
    QString target = dir.filePath(QStringLiteral("photos/abc.jpg"));

    void SetUp() override { BackupCollection::writeFile(source, "new content"); }
};

} // namespace

TEST_F(InstallTest, renamesOverTheTargetAfterFailedTriesAndCopiesWhenAllThreeFail)
{
    struct Case {
        int failingRenames;
        // Two failures cost waits of 50 and 100 milliseconds before the third try succeeds. Three
        // failures give the same two waits, because the copy follows the last try without a pause.
        std::vector<int> waits;
    } cases[] = {{0, {}}, {2, {50, 100}}, {3, {50, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingRenames);
        QDir().mkpath(QFileInfo(target).path());
        BackupCollection::writeFile(target, "old content");
        BackupCollection::writeFile(incomingFileFor(target), "new content");
        int failures = 0;
        std::vector<int> waits;
        InstallMoves moves{[&](const QString& from, const QString& to) {
                               if (failures < c.failingRenames) {
                                   ++failures;
                                   // Read before the throw, so a failed try is shown to leave the
                                   // old file whole until the new one replaces it.
                                   EXPECT_EQ(BackupCollection::readFile(target), "old content");
                                   throw FileSystemError("busy");
                               }
                               replaceByRename(from, to);
                           },
                           [&](int milliseconds) { waits.push_back(milliseconds); }};
        moveIncomingIntoPlace(incomingFileFor(target), target, moves);
        EXPECT_EQ(BackupCollection::readFile(target), "new content");
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(folderContents(QFileInfo(target).path()).size(), 1u) << "an incoming file was left";
    }
}

TEST_F(InstallTest, aMoveThatCannotBeDoneKeepsTheIncomingFileForTheNextStart)
{
    QDir().mkpath(target); // a folder where the file should go: no rename or copy can succeed
    BackupCollection::writeFile(incomingFileFor(target), "new content");
    InstallMoves moves = InstallMoves::standard();
    // The rename and the copy stay the real ones; only the pauses between the tries are dropped.
    moves.wait = [](int) {};
    EXPECT_THROW(moveIncomingIntoPlace(incomingFileFor(target), target, moves), FileSystemError);
    EXPECT_EQ(BackupCollection::readFile(incomingFileFor(target)), "new content");
}
