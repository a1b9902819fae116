/*
 * Checks a picked file that is backed by a path on disk: its name, address and text form come from
 * the path alone, while reading and length go to the file system. The reading tests put real files
 * in a temporary folder and compare the whole read with the chunked one. An empty file and a
 * missing one must stay distinguishable.
 */
#include "app/file_dialogs/local_platform_file.h"

#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using file_dialogs::LocalPlatformFile;

namespace {

// Byte i is i * 7 % 251, so byte 36 is 252 % 251 = 1. The pattern repeats only every 251 bytes,
// which does not line up with power-of-two chunk sizes, so swapped or repeated chunks would show.
QByteArray sample(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

} // namespace

TEST(LocalPlatformFile, fromAnEmptyPathIsRefused)
{
    try {
        LocalPlatformFile::fromPath(QString());
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "path cannot be empty when creating LocalPlatformFile");
    }
}

TEST(LocalPlatformFile, namesTheLastComponentAndAFileAddress)
{
    const auto file = LocalPlatformFile::fromPath(QStringLiteral("/home/user/Documents/inventory 2025.csv"));
    EXPECT_EQ(file->name(), QStringLiteral("inventory 2025.csv"));
    EXPECT_EQ(file->uri().scheme(), QStringLiteral("file"));
    EXPECT_EQ(file->path(), QStringLiteral("/home/user/Documents/inventory 2025.csv"));
    // The blank in the name stays a blank in the text form and is not written as %20.
    EXPECT_EQ(file->toString(),
              QStringLiteral("LocalPlatformFile(name: inventory 2025.csv, uri: file:///home/user/Documents/inventory 2025.csv)"));

    const auto noExtension = LocalPlatformFile::fromPath(QStringLiteral("/tmp/notes"));
    EXPECT_EQ(noExtension->name(), QStringLiteral("notes"));
}

TEST(LocalPlatformFile, equalWhenNameAndAddressAreEqual)
{
    const auto a = LocalPlatformFile::fromPath(QStringLiteral("/data/a.csv"));
    EXPECT_EQ(*a, *LocalPlatformFile::fromPath(QStringLiteral("/data/a.csv")));
    EXPECT_FALSE(*a == *LocalPlatformFile::fromPath(QStringLiteral("/other/a.csv")));
}

TEST(LocalPlatformFile, readsAllBytesAsOneBlockOrAsChunks)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("backup.oxbackup"));
    // The size is odd, so chunks of an even size cannot divide it and the last one is a short one.
    const QByteArray bytes = sample(200 * 1024 + 17); // more than three chunks
    file_contents::put(path, bytes);
    const auto file = LocalPlatformFile::fromPath(path);

    EXPECT_EQ(await(file->readAsBytes()), bytes);
    EXPECT_EQ(await(file->length()), std::optional<qint64>(bytes.size()));

    QByteArray streamed;
    int chunks = 0;
    auto stream = file->readAsByteStream();
    for (const QByteArray& chunk : stream) {
        streamed += chunk;
        ++chunks;
    }
    EXPECT_EQ(streamed, bytes);
    EXPECT_GT(chunks, 1);
}

TEST(LocalPlatformFile, anEmptyFileReadsAsNoBytes)
{
    TempDir temp;
    const QString path = temp.path(QStringLiteral("empty.csv"));
    file_contents::put(path, QByteArray());
    const auto file = LocalPlatformFile::fromPath(path);
    EXPECT_TRUE(await(file->readAsBytes()).isEmpty());
    EXPECT_EQ(await(file->length()), std::optional<qint64>(0));
    auto stream = file->readAsByteStream();
    // The stream ends at once, without handing out even one empty chunk.
    EXPECT_EQ(stream.begin(), stream.end());
}

TEST(LocalPlatformFile, aVanishedFileFailsToReadAndHasNoLength)
{
    TempDir temp;
    // The file is never created, and fromPath must still accept its path.
    const auto file = LocalPlatformFile::fromPath(temp.path(QStringLiteral("gone.csv")));
    EXPECT_THROW(await(file->readAsBytes()), FileSystemError);
    // An absent length means the file could not be measured, unlike the 0 of an empty file.
    EXPECT_EQ(await(file->length()), std::nullopt);
    EXPECT_THROW(
        {
            auto stream = file->readAsByteStream();
            for (const QByteArray& chunk : stream)
                (void)chunk;
        },
        FileSystemError);
}
