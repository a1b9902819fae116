#include "app/util/atomic_file.h"

#include "app/util/file_system_error.h"
#include "support/failing_save_file.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entriesOf(const TempDir& temp)
{
    return QDir(temp.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(WriteFileAtomically, replacesTheContentsOfAnExistingFile)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("export.csv"));
    put(path, "old contents that are longer than the new ones");
    writeFileAtomically(path, "new");
    EXPECT_EQ(contentsOf(path), QByteArray("new"));
    EXPECT_EQ(entriesOf(temp), QStringList{QStringLiteral("export.csv")});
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
    for (const qint64 limit : {qint64(0), qint64(1), qint64(4096), replacement.size() - 1}) {
        SCOPED_TRACE(limit);
        TempDir temp;
        const QString path = temp.path(QStringLiteral("ledger.csv"));
        put(path, old);
        EXPECT_THROW(writeFileAtomically(path, replacement, failingAfter(limit)), FileSystemError);
        EXPECT_EQ(contentsOf(path), old);
        EXPECT_EQ(entriesOf(temp), QStringList{QStringLiteral("ledger.csv")}); // no temporary file left behind
    }
}

TEST(WriteFileAtomically, aFailedWriteOfANewFileCreatesNothing)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("new.csv"));
    EXPECT_THROW(writeFileAtomically(path, "some bytes", failingAfter(3)), FileSystemError);
    EXPECT_TRUE(entriesOf(temp).isEmpty());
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
