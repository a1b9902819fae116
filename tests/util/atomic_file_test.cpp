/*
 * Checks that writeFileAtomically either puts the whole new contents in place or throws
 * FileSystemError and leaves the folder as it was. Each test works in a TempDir of its own and
 * looks at the bytes at the path, the entries of the folder, or both, since a leftover temporary
 * file shows only among the entries. Failures part way come from passing failingAfter as the third
 * argument.
 */
#include "app/util/atomic_file.h"

#include "app/util/file_system_error.h"
#include "support/failing_save_file.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(WriteFileAtomically, replacesTheContentsOfAnExistingFile)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("export.csv"));
    // The old text is the longer one, so a write over it in place that did not cut the file short
    // would leave a tail.
    file_contents::put(path, "old contents that are longer than the new ones");
    writeFileAtomically(path, "new");
    EXPECT_EQ(file_contents::of(path), QByteArray("new"));
    EXPECT_EQ(file_contents::entriesOf(temp.dir.path()), QStringList{QStringLiteral("export.csv")});
}

TEST(WriteFileAtomically, zeroBytesMakeAnEmptyFile)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("empty.oxbackup"));
    writeFileAtomically(path, QByteArray());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
}

TEST(WriteFileAtomically, aWriteFailingPartWayLeavesTheOldFileIntact)
{
    const QByteArray old = "the file the user chose to replace";
    const QByteArray replacement(100000, 'x');
    // The limits end at 99999 of 100000 bytes: even a write lacking only its last byte must not
    // replace the old file.
    for (const qint64 limit : {qint64(0), qint64(1), qint64(4096), replacement.size() - 1}) {
        SCOPED_TRACE(limit);
        TempDir temp;
        const QString path = temp.path(QStringLiteral("ledger.csv"));
        file_contents::put(path, old);
        EXPECT_THROW(writeFileAtomically(path, replacement, failingAfter(limit)), FileSystemError);
        EXPECT_EQ(file_contents::of(path), old);
        EXPECT_EQ(file_contents::entriesOf(temp.dir.path()), QStringList{QStringLiteral("ledger.csv")}); // no temporary file left behind
    }
}

TEST(WriteFileAtomically, aFailedWriteOfANewFileCreatesNothing)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("new.csv"));
    EXPECT_THROW(writeFileAtomically(path, "some bytes", failingAfter(3)), FileSystemError);
    EXPECT_TRUE(file_contents::entriesOf(temp.dir.path()).isEmpty());
}

TEST(WriteFileAtomically, aMissingFolderFailsWithTheFileNamed)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("no-such-folder/out.csv"));
    try {
        writeFileAtomically(path, "bytes");
        FAIL() << "no error";
    } catch (const FileSystemError& error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).contains(QStringLiteral("out.csv")));
    }
}
