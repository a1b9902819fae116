#include "app/services/csv/csv_bytes.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/csv_file.h"
#include "app/file_dialogs/local_platform_file.h"

#include "support/temp_dir.h"
#include "support/ui_gap_watch.h"
#include "support/wait_for.h"

#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace services::csv;

namespace {

struct BytesCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

const BytesCase kBytesCases[] = {
    {"utf8WithBom_dropsTheMark", QByteArray("\xEF\xBB\xBFMake,Caf\xC3\xA9\r\n"), QStringLiteral("Make,Café\r\n")},
    {"utf8WithoutBom", QByteArray("Make,Caf\xC3\xA9\n"), QStringLiteral("Make,Café\n")},
    {"windows1252Accents", QByteArray("Caf\xE9,Se\xF1or\r"), QStringLiteral("Café,Señor\r")},
    {"windows1252CurlyQuotesDashEuro", QByteArray("\x93hi\x94 \x96 \x80 it\x92s"),
     QStringLiteral("\u201Chi\u201D \u2013 \u20AC it\u2019s")},
    {"windows1252UnassignedByte_keepsLatin1", QByteArray("a\x81z\xE9"), QStringLiteral("a\u0081z\u00E9")},
    {"ascii", QByteArray("a,b"), QStringLiteral("a,b")},
};

class CsvBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(CsvBytes, decodesAsSpreadsheetsWrite)
{
    EXPECT_EQ(decodeCsvBytes(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvBytes, testing::ValuesIn(kBytesCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PickedFile : TempDir {
    file_dialogs::PlatformFilePtr write(const QByteArray& bytes)
    {
        const QString name = path(QStringLiteral("picked.csv"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return file_dialogs::LocalPlatformFile::fromPath(name);
    }
};

TEST(CsvFile, exactlyTheLimit_isRead)
{
    PickedFile picked;
    QByteArray bytes("A\r\n");
    bytes += QByteArray(kMaxImportBytes - bytes.size(), 'x');
    const CsvFile read = await(readCsvFile(picked.write(bytes)));
    EXPECT_EQ(read.problem, CsvFileProblem::none);
    ASSERT_EQ(read.rows.size(), 2);
    EXPECT_EQ(read.rows[1].front().size(), kMaxImportBytes - 3);
}

TEST(CsvFile, oneByteOverTheLimit_isRefused)
{
    PickedFile picked;
    const CsvFile read = await(readCsvFile(picked.write(QByteArray(kMaxImportBytes + 1, 'x'))));
    EXPECT_EQ(read.problem, CsvFileProblem::tooBig);
    EXPECT_TRUE(read.rows.isEmpty());
}

TEST(CsvFile, missingFile_isUnreadable)
{
    PickedFile picked;
    auto file = file_dialogs::LocalPlatformFile::fromPath(picked.path(QStringLiteral("gone.csv")));
    EXPECT_EQ(await(readCsvFile(file)).problem, CsvFileProblem::unreadable);
}

// Files are read, decoded and split on a worker: the UI thread only takes the rows, so it stays
// free however many large files finish at once.
TEST(CsvFile, largeFilesAreDecodedOffTheUiThread)
{
    PickedFile picked;
    // One cell of doubled quotes, the costliest text per byte to split, closed after a byte that
    // is not UTF-8, so the bytes are also decoded a second time.
    QByteArray bytes("Notes\r\n\"");
    const qsizetype quotes = kMaxImportBytes - bytes.size() - 2;
    ASSERT_EQ(quotes % 2, 0);
    bytes += QByteArray(quotes, '"');
    bytes += "\xE9\"";
    const file_dialogs::PlatformFilePtr file = picked.write(bytes);

    // The sanitized build splits and decodes bytes some seventy times slower (every comparison is
    // also counted for the fuzzer), not four: two files there hold a thread longer than 24 here.
    constexpr int kFiles = kSanitizedBuild ? 2 : 24;
    std::vector<QCoro::Task<CsvFile>> reads;
    for (int i = 0; i < kFiles; ++i)
        reads.push_back(readCsvFile(file));
    // Every job on the pool ends before the UI thread runs its loop again: work left to the
    // continuations on the UI thread would now run there for all the files back to back.
    QThreadPool::globalInstance()->waitForDone();
    const UiGapWatch gap;
    for (QCoro::Task<CsvFile>& read : reads) {
        const CsvFile result = await(std::move(read));
        ASSERT_EQ(result.problem, CsvFileProblem::none);
        ASSERT_EQ(result.rows.size(), 2);
        ASSERT_EQ(result.rows.cells(1)[0].size(), quotes / 2 + 1);
    }
    // Decoding these files on the UI thread keeps it from its timer for well over a second.
    EXPECT_LT(gap.longestOwnMs(), 250);
}

TEST(CsvFile, spreadsheetWindowsFile_readsAccentsAndQuotes)
{
    PickedFile picked;
    const CsvFile read =
        await(readCsvFile(picked.write(QByteArray("Make,Notes\r\nB\xE9retta,\"\x93mint\x94, boxed\"\r\n"))));
    EXPECT_EQ(read.rows, (CsvRows{{"Make", "Notes"}, {"Béretta", "\u201Cmint\u201D, boxed"}}));
}

} // namespace
