/*
 * Tests the temporary copies made so that another program can open a stored document.
 * copyForExternalOpen checks the extension, creates a new private folder and puts the copy in it;
 * deleteExternalCopy removes it, and sweepExternalCopies clears old folders that were left behind.
 * The refusal and failure tests list the copy folders before and after the call, so a folder left
 * by a failed attempt is noticed.
 */
#include "app/data/external_copy.h"

#include "app/data/attachment_files.h"
#include "support/collection_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// QDir::tempPath follows TMPDIR on Unix, so inside the fixture this lists only the test's own
// folder.
QStringList copyFolders()
{
    return QDir(QDir::tempPath()).entryList({data::kExternalCopyPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Empty text means the copy was made. Other exceptions pass through and fail the test.
QString refusalOf(const QString& file, const QString& extension)
{
    try {
        await(data::copyForExternalOpen(file, extension));
    } catch (const data::DocumentStoreException& refusal) {
        return refusal.sentence();
    }
    return {};
}

class ExternalCopyTest : public ::testing::Test {
protected:
    // Copies go to a temporary folder of this test's own, so tests running side by side never see
    // each other's copies.
    TempDir privateTemp;
    // Must stay below privateTemp: members are initialised in order of declaration, and this one
    // uses its path.
    ScopedEnv systemTemp{"TMPDIR", privateTemp.path(QStringLiteral("system-temp")).toLocal8Bit()};
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(privateTemp.path(QStringLiteral("system-temp"))));
        stored = temp.path(QStringLiteral("abc.pdf"));
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.7 stored");
        file.close();
        // The stored file is deliberately executable and readable by others, so the copy test can
        // show that these rights are not carried over.
        QFile::setPermissions(stored, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther);
    }

    TempDir temp;
    QString stored;
};

} // namespace

TEST_F(ExternalCopyTest, copy_goesIntoANewPrivateFolderAsDocumentWithTheExtension)
{
    // Given as "PDF" here and ".pdf" below: case and the leading dot make no difference.
    const data::ExternalCopy copy = await(data::copyForExternalOpen(stored, QStringLiteral("PDF")));

    const QFileInfo file(copy.file);
    EXPECT_EQ(file.fileName(), QStringLiteral("document.pdf"));
    EXPECT_TRUE(file.dir().dirName().startsWith(QStringLiteral("qb-open-")));
    // Qt's permission flags use one hex digit per class. 0x0077 covers group and others, and
    // 0x0177 adds the execute bit of the current user.
    EXPECT_EQ(QFileInfo(file.path()).permissions() & 0x0077, 0) << "the folder is the user's alone";
    EXPECT_EQ(file.permissions() & 0x0177, 0) << "the copy is private and not executable";
    QFile read(copy.file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("%PDF-1.7 stored"));

    const data::ExternalCopy second = await(data::copyForExternalOpen(stored, QStringLiteral(".pdf")));
    EXPECT_NE(QFileInfo(second.file).path(), file.path()) << "each opening has its own folder";

    await(data::deleteExternalCopy(copy));
    await(data::deleteExternalCopy(second));
    EXPECT_FALSE(QFileInfo::exists(file.path()));
}

TEST_F(ExternalCopyTest, programsAndKindsThatAreNotStored_areRefusedAndNothingIsCreated)
{
    const QStringList before = copyFolders();
    for (const char* extension : {".exe", "zip", "", ".JS", ".xlsx"})
        EXPECT_EQ(refusalOf(stored, QString::fromLatin1(extension)),
                  QStringLiteral("This file is not opened automatically, and programs are never opened."))
            << extension;
    EXPECT_EQ(copyFolders(), before);
}

TEST_F(ExternalCopyTest, aMissingFile_failsAndLeavesNoFolder)
{
    const QStringList before = copyFolders();
    // The extension is allowed, so the failure comes from the absent source file and not from the
    // refusal of a kind.
    EXPECT_THROW(await(data::copyForExternalOpen(temp.path(QStringLiteral("gone.pdf")), QStringLiteral("pdf"))),
                 std::runtime_error);
    EXPECT_EQ(copyFolders(), before);
}

TEST_F(ExternalCopyTest, deleteOfACopyAlreadyGone_finishesWithoutError)
{
    const data::ExternalCopy copy = await(data::copyForExternalOpen(stored, QStringLiteral("pdf")));
    // Removes the folder behind the API's back, as a system clean-up of temporary files might.
    QDir(QFileInfo(copy.file).path()).removeRecursively();
    EXPECT_NO_THROW(await(data::deleteExternalCopy(copy)));
}

TEST_F(ExternalCopyTest, sweep_removesOnlyCopiesOlderThanAnHour)
{
    const QString tempFolder = temp.path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tempFolder + QStringLiteral("/qb-open-old1")));
    ASSERT_TRUE(QDir().mkpath(tempFolder + QStringLiteral("/other-folder")));
    QFile(tempFolder + QStringLiteral("/qb-open-old1/document.pdf")).open(QIODevice::WriteOnly);

    const QDateTime now = QDateTime::currentDateTime();
    // The clock is passed in, so the folder ages without waiting. After 30 minutes its age is
    // about 1800 seconds, below the limit of 3600, and nothing goes. After 61 minutes it is about
    // 3660 and the folder is removed.
    EXPECT_EQ(data::sweepExternalCopies([now] { return now.addSecs(30 * 60); }, 3600, tempFolder), 0);
    EXPECT_TRUE(QFileInfo::exists(tempFolder + QStringLiteral("/qb-open-old1")));

    EXPECT_EQ(data::sweepExternalCopies([now] { return now.addSecs(61 * 60); }, 3600, tempFolder), 1);
    EXPECT_FALSE(QFileInfo::exists(tempFolder + QStringLiteral("/qb-open-old1")));
    // Just as old, but without the prefix, so the sweep must leave it alone.
    EXPECT_TRUE(QFileInfo::exists(tempFolder + QStringLiteral("/other-folder")));
}
