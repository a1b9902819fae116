/*
 * Checks how FileSink reports failure: open and write are called without looking for an error at
 * each write, and throwIfFailed and systemError then tell what went wrong. A full disk must come
 * out as DiskFullError and other failures as the type the caller named. The last test follows such
 * exceptions into sentenceForFailedJob, which picks the sentence shown for a failed job.
 */
#include "app/util/file_sink.h"

#include "app/util/file_system_error.h"
#include "support/file_contents.h"
#include "support/full_disk_file.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>

namespace {

enum class Thrown { nothing, diskFull, other };

// Turns the outcome of throwIfFailed into a value the table can hold. The DiskFullError handler
// stands first, so a full disk is never counted as other.
Thrown thrownBy(FileSink& file)
{
    try {
        file.throwIfFailed<FileSystemError>("The file could not be written");
    } catch (const DiskFullError& full) {
        EXPECT_EQ(full.sentence(), kDiskFullSentence);
        return Thrown::diskFull;
    } catch (const FileSystemError&) {
        return Thrown::other;
    }
    return Thrown::nothing;
}

} // namespace

TEST(FileSink, aFullDiskIsToldApartFromAnyOtherFailure)
{
    TempDir folder;
    ASSERT_TRUE(makeFullDiskFile(folder.path("full")));
    const struct {
        const char* name;
        QString path;
        qsizetype bytes;
        bool opens;
        int systemError;
        Thrown thrown;
    } cases[] = {
        {"a file on a full disk, a few bytes (written when the file is closed)", folder.path("full"), 10, true, ENOSPC, Thrown::diskFull},
        {"a file on a full disk, more than one chunk", folder.path("full"), 3 << 16, true, ENOSPC, Thrown::diskFull},
        {"a file in a folder that is not there", folder.path("missing/file"), 10, false, ENOENT, Thrown::other},
        {"a file that can be written", folder.path("written"), 3 << 16, true, 0, Thrown::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes(c.bytes, 'x');
        FileSink file(c.path);
        // When the folder is missing the write is skipped, and the error of the failed open must
        // still be there for the checks below.
        EXPECT_EQ(file.open(QIODevice::WriteOnly), c.opens);
        if (c.opens)
            file.write(bytes);
        // The test has not closed the file yet: even the 10 byte case must show its failure from
        // throwIfFailed already.
        EXPECT_EQ(thrownBy(file), c.thrown);
        EXPECT_EQ(file.systemError(), c.systemError);
        if (c.thrown == Thrown::nothing) {
            file.close();
            EXPECT_EQ(file_contents::of(c.path), bytes);
            // Qt's permission flags give each class of user one hex digit, so 0x0077 covers read,
            // write and execute for the group and for others.
            EXPECT_EQ(QFileInfo(c.path).permissions() & 0x0077, 0) << "readable by this user only";
        }
    }
}

TEST(FileSink, aJobThatFoundTheDiskFullSaysSoAfterItsOwnSentence_anyOtherFailureKeepsItsOwnSentence)
{
    const QString own = QStringLiteral("The report could not be created.");
    // The type of the exception decides, not its text: a FileSystemError saying "no room" adds
    // nothing, and neither does a null exception pointer.
    EXPECT_EQ(sentenceForFailedJob(std::make_exception_ptr(DiskFullError()), own),
              QStringLiteral("The report could not be created. The disk is full: free some space on it first."));
    EXPECT_EQ(sentenceForFailedJob(std::make_exception_ptr(UserError(QStringLiteral("Another sentence."))), own), own);
    EXPECT_EQ(sentenceForFailedJob(std::make_exception_ptr(FileSystemError("no room")), own), own);
    EXPECT_EQ(sentenceForFailedJob(nullptr, own), own);
}
