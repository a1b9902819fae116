/*
 * Writes a packet of a short inline text and a 4 MiB file, then checks the progress that writeZip
 * reports and what a cancel leaves in the folder. The fixture puts the large file on disk before
 * each test, while the output folder is made by the tests themselves.
 */
#include "app/reports/estate/packet_zip.h"

#include "packet_zip_reader.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace reports::estate;

namespace {

const QDateTime modified(QDate(2026, 3, 5), QTime(10, 30, 16));

// Bytes that deflate cannot shrink, so every chunk of them is read and written.
QByteArray noise(qsizetype size)
{
    // Random words are set four bytes at a time, so size has to be a multiple of 4; the bytes of a
    // remainder would stay uninitialized.
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run.
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

class PacketZip : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(temp.path("stored.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stored);
    }
    std::vector<ZipEntry> entries() const
    {
        return {ZipEntry{"manifest.txt", {}, "the manifest"}, ZipEntry{"files/stored.bin", temp.path("stored.bin"), {}}};
    }
    QStringList leftInFolder() const
    {
        // Hidden entries are listed too, so a leftover dot file would also be found.
        return QDir(temp.path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TempDir temp;
    const QByteArray stored = noise(4 * 1024 * 1024);
};

} // namespace

TEST_F(PacketZip, reportsTheBytesWrittenUpToAllOfThem)
{
    ASSERT_TRUE(QDir().mkpath(temp.path("out")));
    std::vector<JobProgress> seen;
    writeZip(temp.path("out/packet.zip"), entries(), modified, [&](const JobProgress& step) { seen.push_back(step); });
    // "the manifest" is 12 bytes, so the total is 12 + 4,194,304 = 4,194,316.
    const qint64 total = 12 + stored.size();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), (JobProgress{0, 2, 0, total}));
    EXPECT_EQ(seen.back(), (JobProgress{2, 2, total, total}));
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].bytesDone, seen[i - 1].bytesDone);
    const std::vector<ReadZipEntry> read = readZip(temp.path("out/packet.zip"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].bytes, stored);
}

// A cancel heard while a large entry is compressed stops at the next chunk: no packet, and no
// half-written archive beside where it would have gone.
TEST_F(PacketZip, aCancelHeardWhileAnEntryIsWrittenLeavesNothing)
{
    ASSERT_TRUE(QDir().mkpath(temp.path("out")));
    const CancelToken cancel;
    qint64 bytesWhenCancelled = -1;
    const auto stopPartWay = [&](const JobProgress& step) {
        // The isRequested() check keeps the count of the first step that had bytes; later steps
        // cannot overwrite it.
        if (step.bytesDone > 0 && !cancel.isRequested()) {
            bytesWhenCancelled = step.bytesDone;
            cancel.request();
        }
    };
    EXPECT_THROW(writeZip(temp.path("out/packet.zip"), entries(), modified, stopPartWay, cancel), Cancelled);
    EXPECT_GT(bytesWhenCancelled, 0);
    // Fewer bytes than the large file holds means the cancel came before that entry was complete.
    EXPECT_LT(bytesWhenCancelled, stored.size());
    EXPECT_EQ(leftInFolder(), QStringList());
}
