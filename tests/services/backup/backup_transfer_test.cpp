/*
 * Saves and shares a finished backup file through a Qt file dialog, on platforms other than
 * Windows. Each test starts the task, which runs as far as showing the dialog, then answers that
 * dialog and only then awaits the outcome, because the task cannot end while the dialog is open.
 * The backup and the user's choice lie in separate temporary folders, so a new file in one cannot
 * be mistaken for the source in the other.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/services/backup/backup_transfer.h"

#include "app/util/file_system_error.h"
#include "support/backup_collection.h"
#include "support/file_dialog_driver.h"

#include <gtest/gtest.h>

using namespace dialog_driver;
using namespace services;

namespace {

class BackupTransferTest : public ::testing::Test {
protected:
    QTemporaryDir outgoing;
    QTemporaryDir chosen;
    // Built from outgoing, so it has to stay declared after it.
    QString backup = outgoing.filePath(QStringLiteral("Quelbrook-backup-2026-12-31-2359.oxbackup"));
    // 3 MiB and 11 bytes, 3145739 in all, so a copy made in chunks of a round size ends with a
    // partial one.
    QByteArray content = QByteArray(3 * 1024 * 1024 + 11, 'c');
    LinuxPickerInPlace picker;

    void SetUp() override { BackupCollection::writeFile(backup, content); }
};

} // namespace

TEST_F(BackupTransferTest, savingStreamsTheFileWhereTheUserChoseUnderTheSuggestedName)
{
    QCoro::Task<BackupSaveOutcome> saving = saveBackupFileFromPath(QStringLiteral("Quelbrook-backup-2026-12-31-2359.oxbackup"), backup);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(typedName(dialog), QStringLiteral("Quelbrook-backup-2026-12-31-2359.oxbackup"));
    choose(dialog, chosen.path(), QStringLiteral("kept.oxbackup"));
    EXPECT_EQ(await(std::move(saving)), BackupSaveOutcome::copied);
    EXPECT_EQ(BackupCollection::readFile(chosen.filePath(QStringLiteral("kept.oxbackup"))), content);
}

TEST_F(BackupTransferTest, cancellingSavesNothingAndChoosingTheFileItselfKeepsIt)
{
    QCoro::Task<BackupSaveOutcome> cancelled = saveBackupFileFromPath(QStringLiteral("x.oxbackup"), backup);
    press(shownDialog(), QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(cancelled)), BackupSaveOutcome::cancelled);
    EXPECT_TRUE(QDir(chosen.path()).isEmpty());

    QCoro::Task<BackupSaveOutcome> itself = shareBackupFileFromPath(backup);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Set up before the choice, because picking a name that exists is what raises the question.
    answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    choose(dialog, outgoing.path(), QFileInfo(backup).fileName());
    EXPECT_EQ(await(std::move(itself)), BackupSaveOutcome::keptInPlace);
    EXPECT_EQ(BackupCollection::readFile(backup), content);
}

TEST_F(BackupTransferTest, aFailedSaveLeavesTheFileItWasToReplaceAsItWas)
{
    const QString chosenFile = chosen.filePath(QStringLiteral("older.oxbackup"));
    BackupCollection::writeFile(chosenFile, "an older backup");
    QFile::remove(backup); // the copy cannot be read
    QCoro::Task<BackupSaveOutcome> saving = saveBackupFileFromPath(QStringLiteral("older.oxbackup"), backup);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    choose(dialog, chosen.path(), QStringLiteral("older.oxbackup"));
    EXPECT_THROW(await(std::move(saving)), FileSystemError);
    // Compares the whole folder, so a partial copy left beside the older backup fails here too.
    EXPECT_EQ(folderContents(chosen.path()), (std::map<QString, QByteArray>{{"older.oxbackup", "an older backup"}}));
}

#endif
