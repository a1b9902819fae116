#include "app/services/backup/attachment_install.h"

#include "app/services/backup/stream_copy.h"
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
        std::vector<int> waits;
    } cases[] = {{0, {}}, {2, {50, 100}}, {3, {50, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingRenames);
        QDir().mkpath(QFileInfo(target).path());
        BackupCollection::writeFile(target, "old content");
        int failures = 0;
        std::vector<int> waits;
        InstallMoves moves{[&](const QString& from, const QString& to) {
                               // The move of the finished copy to its incoming name always works.
                               if (to == target && failures < c.failingRenames) {
                                   ++failures;
                                   EXPECT_EQ(BackupCollection::readFile(target), "old content");
                                   throw FileSystemError("busy");
                               }
                               replaceByRename(from, to);
                           },
                           [&](int milliseconds) { waits.push_back(milliseconds); }};
        installAttachmentFileNow(source, target, moves);
        EXPECT_EQ(BackupCollection::readFile(target), "new content");
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(folderContents(QFileInfo(target).path()).size(), 1u) << "an incoming file was left";
    }
}

TEST_F(InstallTest, aFailedFinalCopyRemovesTheIncomingFile)
{
    QDir().mkpath(target); // a folder where the file should go: no rename or copy can succeed
    InstallMoves moves = InstallMoves::standard();
    moves.wait = [](int) {};
    EXPECT_THROW(installAttachmentFileNow(source, target, moves), FileSystemError);
    EXPECT_FALSE(QFileInfo::exists(incomingFileFor(target)));
}

TEST_F(InstallTest, leftoverIncomingFilesAreFinishedOrRemovedAtStart)
{
    const QString photos = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);
    struct Case {
        const char* name;
        const char* target; // null: no target file
        const char* expected;
    } cases[] = {
        {"missing.jpg", nullptr, "incoming"},
        {"empty.jpg", "", "incoming"},
        {"whole.jpg", "kept", "kept"},
    };
    for (const Case& c : cases) {
        const QString path = QDir(photos).filePath(QString::fromLatin1(c.name));
        if (c.target)
            BackupCollection::writeFile(path, c.target);
        BackupCollection::writeFile(incomingFileFor(path), "incoming");
    }
    BackupCollection::writeFile(QDir(photos).filePath(QStringLiteral(".half.jpg.incoming.part")), "unfinished");
    recoverIncomingFiles(photos);
    std::map<QString, QByteArray> expected;
    for (const Case& c : cases)
        expected[QString::fromLatin1(c.name)] = c.expected;
    EXPECT_EQ(folderContents(photos), expected);
}

TEST_F(InstallTest, aStreamedCopyThatFailsLeavesNoDestination)
{
    const QString destination = dir.filePath(QStringLiteral("copy.bin"));
    BackupCollection::writeFile(destination, "older");
    EXPECT_THROW(streamCopyFileNow(dir.filePath(QStringLiteral("missing.bin")), destination), FileSystemError);
    EXPECT_FALSE(QFileInfo::exists(destination));
    streamCopyFileNow(source, destination);
    EXPECT_EQ(BackupCollection::readFile(destination), "new content");
}
