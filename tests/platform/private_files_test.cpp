/*
 * Checks that folders and files made for the program's data are closed to group and others, and
 * that what already exists is left alone. Each test works in a temporary folder of its own.
 */
#include "app/platform/private_files.h"

#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(PrivateFilesTest, newFoldersAreForTheUserOnly_existingOnesStayAsTheyAre)
{
    TempDir temp;
    const QString existing = temp.dir.path();
    // Group access is given on purpose: it is the mark that shows, further down, that the existing
    // folder was not tightened.
    QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup);
    const QString nested = temp.path(QStringLiteral("a/b/c"));
    ASSERT_TRUE(platform::ensurePrivateFolder(nested));
    for (const QString& folder : {temp.path(QStringLiteral("a")), temp.path(QStringLiteral("a/b")), nested})
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << qPrintable(folder);
    EXPECT_NE(QFileInfo(existing).permissions() & QFile::ReadGroup, 0);
    EXPECT_TRUE(platform::ensurePrivateFolder(nested)) << "an existing folder is fine";
}

TEST(PrivateFilesTest, newFileIsEmptyAndPrivate_anExistingOneIsKept)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("collection.db"));
    ASSERT_TRUE(platform::ensurePrivateFile(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    // Qt keeps permissions as hex digits, so 0x0077 covers read, write and execute for group and
    // for others.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    ASSERT_TRUE(platform::ensurePrivateFile(path));
    // The 4 bytes of "data"; a file created anew would show 0.
    EXPECT_EQ(QFileInfo(path).size(), 4);
}

TEST(PrivateFilesTest, folderUnderAFile_cannotBeMade)
{
    TempDir temp;
    QFile blocker(temp.path(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(platform::ensurePrivateFolder(temp.path(QStringLiteral("file/sub"))));
}

} // namespace
