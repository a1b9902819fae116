#include "app/services/csv/csv_bytes.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/csv_file.h"
#include "app/file_dialogs/local_platform_file.h"

#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QFile>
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

TEST(CsvFile, spreadsheetWindowsFile_readsAccentsAndQuotes)
{
    PickedFile picked;
    const CsvFile read =
        await(readCsvFile(picked.write(QByteArray("Make,Notes\r\nB\xE9retta,\"\x93mint\x94, boxed\"\r\n"))));
    EXPECT_EQ(read.rows, (CsvRows{{"Make", "Notes"}, {"Béretta", "\u201Cmint\u201D, boxed"}}));
}

} // namespace
