/*
 * Checks two ways of copying a file against real files in a temporary folder. The replacing copy
 * has to end with either the whole new content or the target as it was, while the in-place copy
 * has to leave no destination at all when it fails. One helper writes the starting files and the
 * other reads the outcome back, turning a file that cannot be opened into a marker text, so that
 * absence is compared the same way as content.
 */
#include "app/util/stream_copy.h"

#include "app/util/file_system_error.h"

#include "support/failing_save_file.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(CopyFileReplacing, copiesWholeOrLeavesTheTargetAsItWas)
{
    TempDir dir;
    // 3145745 bytes: the 17 extra bytes make the last piece of a chunked copy a short one, and the
    // different first byte shows a start that was lost or misplaced.
    QByteArray big(3 * 1024 * 1024 + 17, 'z');
    big[0] = 'a';
    write(dir.path("source"), big);
    struct Case {
        const char* name;
        bool targetExists;
        qint64 failAfter; // -1: the disk does not fill
        QByteArray expected;
    };
    const Case cases[] = {
        {"new target", false, -1, big},
        {"replaces an older file", true, -1, big},
        {"full disk keeps the older file", true, 1024, "old"},
        {"full disk leaves no new file", false, 1024, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.path("target");
        // The cases share one target path, so what the case before left there has to go first.
        QFile::remove(target);
        if (c.targetExists)
            write(target, "old");
        if (c.failAfter >= 0) {
            const SaveFileFactory open = failingAfter(c.failAfter);
            EXPECT_THROW(copyFileReplacing(dir.path("source"), target, open), FileSystemError);
        } else {
            copyFileReplacing(dir.path("source"), target);
        }
        EXPECT_EQ(read(target), c.expected);
        // The folder holds the source alone (1) or the source and the target (2); a temporary file
        // left visible beside them would raise the count.
        EXPECT_EQ(QDir(dir.path("")).entryList(QDir::Files).size(), c.expected == "<missing>" ? 1 : 2);
    }
    // Copying a file onto itself leaves it alone.
    copyFileReplacing(dir.path("source"), dir.path("source"));
    EXPECT_EQ(read(dir.path("source")), big);
    EXPECT_THROW(copyFileReplacing(dir.path("absent"), dir.path("t2")), FileSystemError);
    EXPECT_FALSE(QFile::exists(dir.path("t2")));
}

TEST(CopyFileInPlace, aCopyThatFailsLeavesNoDestination)
{
    TempDir dir;
    write(dir.path("source"), "new content");
    for (const CopyFlush flush : {CopyFlush::now, CopyFlush::byCaller}) {
        const QString destination = dir.path("copy.bin");
        // Written anew each round, so that its absence after the failed copy shows a removal and
        // not a file that was never there.
        write(destination, "older");
        EXPECT_THROW(copyFileInPlace(dir.path("missing.bin"), destination, flush), FileSystemError);
        EXPECT_FALSE(QFile::exists(destination));
        copyFileInPlace(dir.path("source"), destination, flush);
        EXPECT_EQ(read(destination), "new content");
    }
}
