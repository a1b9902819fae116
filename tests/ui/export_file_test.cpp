/*
 * Drives ui::saveOrShareFile through a real file dialog and checks the answer, the files on disk
 * and the auto-lock holds; on Windows it compiles to nothing. Each test starts the task, finds the
 * dialog it opened, answers that dialog and only then awaits the result. Awaiting first would wait
 * on a dialog that nobody answers.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/app_state.h"
#include "app/file_dialogs/file_picker_linux.h"
#include "app/ui/export_file.h"
#include "app/util/file_system_error.h"
#include "support/failing_save_file.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/memory_key_value_store.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using file_dialogs::FilePickerPlatform;
using namespace dialog_driver;

namespace {

class SaveOrShareFileTest : public ::testing::Test {
protected:
    // Called by the initializer of app while the fixture is still being built, so it is static and
    // uses no member.
    static AppState::Options options()
    {
        AppState::Options options;
        options.store = std::make_shared<MemoryKeyValueStore>();
        return options;
    }

    TempDir temp;
    AppState app{options()};
    LinuxPickerInPlace picker;
};

} // namespace

// The dialog suggests the name; the answer is the file written, under the name the user gave it.
TEST_F(SaveOrShareFileTest, savingThroughTheDialog_holdsTheIdleLockOffAndGivesTheFileWritten)
{
    // The typed name wins over the suggested one. A name without an extension gains .csv, so "my
    // bows" is written as "my bows.csv". The four written names differ because the cases share one
    // directory, where a repeated name would already exist.
    const struct {
        bool share;
        const char* suggested;
        const char* typed;
        const char* written;
    } cases[] = {
        {false, "inventory-2025-01-05.csv", "inventory-2025-01-05.csv", "inventory-2025-01-05.csv"},
        {true, "ledger-2025-01-05.csv", "ledger-2025-01-05.csv", "ledger-2025-01-05.csv"},
        {false, "Quelbrook-bow-2025-01-05.csv", "mybows.csv", "mybows.csv"},
        {false, "Quelbrook-bow-2025-01-05.csv", "my bows", "my bows.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString suggested = QString::fromUtf8(c.suggested);
        QCoro::Task<std::optional<QString>> saving = ui::saveOrShareFile(app, suggested, "id,name\n1,Rifle\n", c.share);
        QFileDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save File"));
        EXPECT_EQ(typedName(dialog), suggested);
        // One hold is counted while the dialog is open, and none once the task has finished.
        EXPECT_EQ(app.autoLockHolds(), 1);
        choose(dialog, temp.dir.path(), QString::fromUtf8(c.typed));
        const QString written = temp.path(QString::fromUtf8(c.written));
        EXPECT_EQ(await(std::move(saving)), std::optional(written));
        EXPECT_EQ(app.autoLockHolds(), 0);
        EXPECT_EQ(file_contents::of(written), QByteArray("id,name\n1,Rifle\n"));
    }
}

TEST_F(SaveOrShareFileTest, aCancelledDialog_givesNoneAndWritesNothing)
{
    QCoro::Task<std::optional<QString>> saving =
        ui::saveOrShareFile(app, QStringLiteral("inventory.csv"), "bytes", false);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Points the dialog at the empty directory, so that the listing below would show a file saved
    // there despite the cancel.
    dialog->setDirectory(temp.dir.path());
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(saving)), std::nullopt);
    EXPECT_EQ(app.autoLockHolds(), 0);
    EXPECT_TRUE(file_contents::entriesOf(temp.dir.path()).isEmpty());
}

TEST_F(SaveOrShareFileTest, aFailedWrite_raisesReleasesTheHoldAndKeepsTheOldFile)
{
    FilePickerPlatform::setInstance(std::make_shared<file_dialogs::FilePickerLinux>(failingAfter(2)));
    const QString target = temp.path(QStringLiteral("inventory.csv"));
    // The old file has to exist first: it brings up the replace question, and its bytes show
    // whether the failed write touched it.
    file_contents::put(target, "last month's inventory");

    QCoro::Task<std::optional<QString>> saving =
        ui::saveOrShareFile(app, QStringLiteral("inventory.csv"), "this month's inventory", false);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Set up before the name is chosen, since choosing an existing file is what raises the
    // question.
    answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    choose(dialog, temp.dir.path(), QStringLiteral("inventory.csv"));
    EXPECT_THROW(await(std::move(saving)), FileSystemError);
    EXPECT_EQ(app.autoLockHolds(), 0);
    EXPECT_EQ(file_contents::of(target), QByteArray("last month's inventory"));
    // A single entry means the failed write left no partial or temporary file beside the old one.
    EXPECT_EQ(file_contents::entriesOf(temp.dir.path()), QStringList{QStringLiteral("inventory.csv")});
}

#endif // Q_OS_WIN
