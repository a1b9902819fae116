/*
 * Drives the file picker's Qt dialogs as a user would, for opening one or several files and for
 * saving, everywhere but on Windows, where the file compiles to nothing. A call to FilePicker
 * starts a task that shows its dialog and then waits. The test finds that dialog, checks its
 * title, filters and listed files, types a name and presses a button, and only then awaits the
 * task for the answer. Awaiting any sooner would block, since nobody would be there to close the
 * dialog. QtGlobal has to come before the platform check because it defines Q_OS_WIN.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/file_dialogs/file_picker.h"
#include "app/file_dialogs/file_picker_linux.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "support/failing_save_file.h"
#include "support/scoped_env.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

using file_dialogs::FilePicker;
using file_dialogs::FilePickerLinux;
using file_dialogs::FilePickerPlatform;
using file_dialogs::FileType;
using file_dialogs::PlatformFilePtr;

using namespace dialog_driver;

namespace {

// Members are destroyed in reverse order, so temp outlives the picker.
class FilePickerLinuxTest : public ::testing::Test {
protected:
    TempDir temp;
    LinuxPickerInPlace picker;
};

} // namespace

TEST_F(FilePickerLinuxTest, pickFileWithNothingGiven_showsSelectFileForAllFilesAndAnswersTheFile)
{
    file_contents::put(temp.path(QStringLiteral("notes")), "no extension");
    file_contents::put(temp.path(QStringLiteral("inventory.csv")), "a,b");

    QCoro::Task<PlatformFilePtr> picking = FilePicker::pickFile();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The call has come back with the dialog open and the task still waiting for it.
    EXPECT_FALSE(picking.isReady());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select File"));
    EXPECT_TRUE(dialog->isModal());
    // Qt's own dialog is made of widgets, which lets the tests find the name box and the buttons
    // inside it. A native dialog would offer none of them.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(filterNamesShown(dialog), QStringList{QStringLiteral("All Files (*.*)")});
    // "All Files" lists every file, a name without a point included.
    EXPECT_EQ(namesListedIn(dialog, temp.dir.path()), (QStringList{QStringLiteral("inventory.csv"), QStringLiteral("notes")}));

    typeName(dialog, QStringLiteral("notes"));
    press(dialog, QDialogButtonBox::Open);
    const PlatformFilePtr file = await(std::move(picking));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), QStringLiteral("notes"));
    EXPECT_EQ(file->path(), temp.path(QStringLiteral("notes")));
    // An answered dialog must not stay on screen, or the next shownDialog() could find the old
    // one.
    EXPECT_EQ(shownDialog(), nullptr);
}

// Extensions match whatever their case, so SCAN.PDF is listed, and the point is part of the match,
// so a file named just "pdf" is not. SCAN.PDF is expected first because capitals sort before small
// letters here.
TEST_F(FilePickerLinuxTest, pickFileOfCustomType_listsOnlyTheAllowedExtensions)
{
    for (const char* name : {"deed.pdf", "SCAN.PDF", "ledger.csv", "photo.jpg", "notes.txt", "pdf"})
        file_contents::put(temp.path(QString::fromUtf8(name)), "x");

    QCoro::Task<PlatformFilePtr> picking = FilePicker::pickFile(
        FileType::custom, QStringList{QStringLiteral("pdf"), QStringLiteral("csv")}, QStringLiteral("Choose a document"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a document"));
    EXPECT_EQ(filterNamesShown(dialog), QStringList{QStringLiteral("Files (*.pdf,*.csv)")});
    EXPECT_EQ(namesListedIn(dialog, temp.dir.path()),
              (QStringList{QStringLiteral("SCAN.PDF"), QStringLiteral("deed.pdf"), QStringLiteral("ledger.csv")}));

    typeName(dialog, QStringLiteral("ledger.csv"));
    press(dialog, QDialogButtonBox::Open);
    const PlatformFilePtr file = await(std::move(picking));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name(), QStringLiteral("ledger.csv"));
}

// This type gives two filters instead of one joined list. Their order matters to the user, as a
// QFileDialog starts with the first filter selected.
TEST_F(FilePickerLinuxTest, pickFileOfMedia_offersVideosThenImages)
{
    QCoro::Task<PlatformFilePtr> picking = FilePicker::pickFile(FileType::media);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(filterNamesShown(dialog),
              (QStringList{QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)"),
                           QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png)")}));
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(picking)), nullptr);
}

TEST_F(FilePickerLinuxTest, pickFileCancelled_answersNone)
{
    QCoro::Task<PlatformFilePtr> picking = FilePicker::pickFile();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temp.dir.path());
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(picking)), nullptr);
    EXPECT_EQ(shownDialog(), nullptr);
}

// Deleting the dialog presses no button, as can happen when the window that owns it goes away. The
// task must still finish, with the same empty list as a cancel; otherwise the await would wait
// forever.
TEST_F(FilePickerLinuxTest, aDialogDestroyedWhileOpen_completesAsCancelled)
{
    QCoro::Task<QList<PlatformFilePtr>> picking = FilePicker::pickFiles();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    delete dialog;
    EXPECT_TRUE(await(std::move(picking)).isEmpty());
}

TEST_F(FilePickerLinuxTest, pickFilesChoosesSeveralPicturesInTheOrderGiven)
{
    for (const char* name : {"front.jpg", "back.PNG", "serial.tiff", "receipt.pdf"})
        file_contents::put(temp.path(QString::fromUtf8(name)), "x");

    QCoro::Task<QList<PlatformFilePtr>> picking = FilePicker::pickFiles();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose pictures"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(filterNamesShown(dialog),
              QStringList{QStringLiteral("Files (*.jpg,*.jpeg,*.png,*.webp,*.gif,*.bmp,*.tif,*.tiff)")});
    EXPECT_EQ(namesListedIn(dialog, temp.dir.path()),
              (QStringList{QStringLiteral("back.PNG"), QStringLiteral("front.jpg"), QStringLiteral("serial.tiff")}));

    // Quoted names with a blank between them are how a QFileDialog takes several files in its name
    // box.
    typeName(dialog, QStringLiteral("\"serial.tiff\" \"front.jpg\""));
    press(dialog, QDialogButtonBox::Open);
    const QList<PlatformFilePtr> files = await(std::move(picking));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0]->name(), QStringLiteral("serial.tiff"));
    EXPECT_EQ(files[1]->name(), QStringLiteral("front.jpg"));
    EXPECT_EQ(files[1]->path(), temp.path(QStringLiteral("front.jpg")));
}

TEST_F(FilePickerLinuxTest, pickFilesCancelled_answersAnEmptyList)
{
    QCoro::Task<QList<PlatformFilePtr>> picking = FilePicker::pickFiles();
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_TRUE(await(std::move(picking)).isEmpty());
}

// An empty extension list would leave the custom type with nothing to show. The error does not
// leave pickFile itself: it is kept in the task and thrown when the task is awaited, so a caller
// that never awaits does not see it.
TEST_F(FilePickerLinuxTest, customTypeWithoutExtensions_failsWithoutShowingADialog)
{
    QCoro::Task<PlatformFilePtr> picking = FilePicker::pickFile(FileType::custom, QStringList{});
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_THROW(await(std::move(picking)), ArgumentError);
}

TEST_F(FilePickerLinuxTest, saveFile_suggestsTheNameAndReplacesTheChosenFileAfterAsking)
{
    const QString name = QStringLiteral("Quelbrook-backup-2025-01-05-1030.oxbackup");
    const QString target = temp.path(name);
    // The older file has to be there before saving, or the dialog has no reason to ask about
    // replacing.
    file_contents::put(target, "the older backup");

    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("the new backup", name);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save File"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(filterNamesShown(dialog), QStringList{QStringLiteral("All Files (*.*)")});
    // The suffix is what follows the last point of the suggested name, without the point itself.
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("oxbackup"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), name);

    dialog->setDirectory(temp.dir.path());
    typeName(dialog, name);
    // Has to be set up before Save is pressed. The dialog asks its question in a message box that
    // blocks until it is answered, so press() would not return without an answer waiting. The
    // question's text is read through the returned pointer afterwards.
    const auto asked = answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    press(dialog, QDialogButtonBox::Save);
    const std::optional<QUrl> saved = await(std::move(saving));

    EXPECT_TRUE(asked->contains(QStringLiteral("already exists"))) << asked->toStdString();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, QUrl::fromLocalFile(target));
    EXPECT_EQ(file_contents::of(target), QByteArray("the new backup"));
    // The saved file is the only entry, so no helper file from the writing is left beside it.
    EXPECT_EQ(file_contents::entriesOf(temp.dir.path()), QStringList{name});
}

// Answering No goes back to the same dialog rather than ending the task, so the user can type
// another name. Only the later Cancel completes it, with no URL and the old file unchanged.
TEST_F(FilePickerLinuxTest, saveFileWhenReplacingIsDeclined_keepsTheDialogAndTheOldFile)
{
    const QString target = temp.path(QStringLiteral("ledger.csv"));
    file_contents::put(target, "old ledger");

    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("new ledger", QStringLiteral("ledger.csv"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temp.dir.path());
    typeName(dialog, QStringLiteral("ledger.csv"));
    const auto asked = answerReplaceQuestionWith(dialog, QMessageBox::No);
    press(dialog, QDialogButtonBox::Save);
    EXPECT_FALSE(asked->isEmpty());
    EXPECT_EQ(shownDialog(), dialog);
    EXPECT_FALSE(saving.isReady());

    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(saving)), std::nullopt);
    EXPECT_EQ(file_contents::of(target), QByteArray("old ledger"));
}

// The typed "my inventory" has no extension, so the dialog adds the "csv" of the suggested name
// and the file becomes "my inventory.csv". The URL handed back has to name that file, not the text
// as typed.
TEST_F(FilePickerLinuxTest, saveFileWithATypedNameWithoutExtension_appendsTheSuggestedOnesExtension)
{
    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("a,b\n", QStringLiteral("inventory-2025-01-05.csv"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temp.dir.path());
    typeName(dialog, QStringLiteral("my inventory"));
    press(dialog, QDialogButtonBox::Save);
    const std::optional<QUrl> saved = await(std::move(saving));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->toLocalFile(), temp.path(QStringLiteral("my inventory.csv")));
    EXPECT_EQ(file_contents::of(temp.path(QStringLiteral("my inventory.csv"))), QByteArray("a,b\n"));
}

// Having no bytes is not taken as having nothing to save: the file is made and its URL returned,
// so a caller can tell this from a cancel, which gives no value.
TEST_F(FilePickerLinuxTest, saveFileWithZeroBytes_createsAnEmptyFile)
{
    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile(QByteArray(), QStringLiteral("empty.oxbackup"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temp.dir.path());
    typeName(dialog, QStringLiteral("empty.oxbackup"));
    press(dialog, QDialogButtonBox::Save);
    ASSERT_TRUE(await(std::move(saving)).has_value());
    // QFileInfo may keep what it has read about a file, so it is made only after the save has
    // finished.
    const QFileInfo written(temp.path(QStringLiteral("empty.oxbackup")));
    EXPECT_TRUE(written.exists());
    EXPECT_EQ(written.size(), 0);
}

// A name is already typed when Cancel is pressed, so the empty folder shows that nothing is
// created before the user confirms.
TEST_F(FilePickerLinuxTest, saveFileCancelled_answersNoneAndWritesNothing)
{
    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("bytes", QStringLiteral("export.csv"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temp.dir.path());
    typeName(dialog, QStringLiteral("export.csv"));
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(saving)), std::nullopt);
    EXPECT_TRUE(file_contents::entriesOf(temp.dir.path()).isEmpty());
}

// The slash would make the suggestion a path leading out of the chosen folder, so it is refused
// before any dialog appears. As with a custom type without extensions, the error comes out of the
// awaited task.
TEST_F(FilePickerLinuxTest, saveFileWithReservedCharactersInTheName_failsWithoutShowingADialog)
{
    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("bytes", QStringLiteral("../escape.csv"));
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_THROW(await(std::move(saving)), ArgumentError);
}

TEST_F(FilePickerLinuxTest, aFailedWriteOverAnExistingFile_leavesItIntactAndFails)
{
    // Replaces the picker that the static calls go to with one whose save file fails, so it has to
    // come before saveFile.
    FilePickerPlatform::setInstance(std::make_shared<FilePickerLinux>(failingAfter(4)));
    const QString target = temp.path(QStringLiteral("ledger.csv"));
    file_contents::put(target, "the ledger the user chose to replace");

    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile(QByteArray(50000, 'n'), QStringLiteral("ledger.csv"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(temp.dir.path());
    typeName(dialog, QStringLiteral("ledger.csv"));
    // The user agrees to the replacement here, so the old file could be lost from this point on if
    // the write opened it directly.
    answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    press(dialog, QDialogButtonBox::Save);

    EXPECT_THROW(await(std::move(saving)), FileSystemError);
    // The old text is still whole after the failure, so the new bytes cannot have been written
    // over the target as they came. The check after it shows that no half-written file stays
    // beside it.
    EXPECT_EQ(file_contents::of(target), QByteArray("the ledger the user chose to replace"));
    EXPECT_EQ(file_contents::entriesOf(temp.dir.path()), QStringList{QStringLiteral("ledger.csv")});
}

namespace {

// A main window with a text box, active, as the program's window is when a screen asks for a
// dialog.
struct ActiveWindow {
    // The fixed place and size give the centring check a known rectangle. Activation goes through
    // the window system and takes time, so the constructor ends by waiting for it; the picker's
    // dialog is expected to take the active window as its parent.
    ActiveWindow()
    {
        window.setGeometry(100, 80, 900, 600);
        box->setGeometry(20, 20, 300, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        box->setFocus();
        (void)QTest::qWaitForWindowActive(&window);
    }
    QWidget window;
    // The window owns the box and deletes it. The box is declared after the window because its
    // initialiser needs the window already built.
    QLineEdit* box = new QLineEdit(&window);
};

} // namespace

TEST_F(FilePickerLinuxTest, aDialogOpensCentredOverTheWindowInTheLastFolderUsedElseTheHomeFolder)
{
    ASSERT_TRUE(QDir().mkpath(temp.path(QStringLiteral("home"))));
    ASSERT_TRUE(QDir().mkpath(temp.path(QStringLiteral("reports"))));
    // On Unix Qt takes the home folder from HOME, so this points it at a folder of the test's own.
    // It has to last to the end, where the home folder is expected again.
    const ScopedEnv home("HOME", temp.path(QStringLiteral("home")).toUtf8());
    ActiveWindow main;

    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("pdf bytes", QStringLiteral("Quelbrook-inventory-2026-03-05.pdf"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &main.window);
    EXPECT_TRUE(dialog->isWindow());
    // The dialog blocks only the window it belongs to, not the whole program.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Lets the pending window events run first, so that the frame geometry read next is that of
    // the dialog in its final place.
    QCoreApplication::processEvents();
    const QPoint offset = dialog->frameGeometry().center() - main.window.frameGeometry().center();
    // The length is the sum of both distances: an offset of 15 and -20 gives 35 and passes, while
    // 30 and 20 give 50 and fail.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
    // A PDF is offered as one, and as any file.
    EXPECT_EQ(filterNamesShown(dialog), (QStringList{QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All Files (*.*)")}));
    choose(dialog, temp.path(QStringLiteral("reports")), QStringLiteral("inventory.pdf"));
    // From here on "reports" is the last folder used, which the next two dialogs depend on.
    ASSERT_TRUE(await(std::move(saving)).has_value());

    // The next dialog starts where the last one saved.
    QCoro::Task<PlatformFilePtr> picking = FilePicker::pickFile();
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Comparing as QDir asks whether both stand for the same folder, where comparing text could
    // trip over a different spelling of the path.
    EXPECT_EQ(QDir(dialog->directory()), QDir(temp.path(QStringLiteral("reports"))));
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(picking)), nullptr);

    // A folder that is gone is not offered: the home folder is.
    ASSERT_TRUE(QDir(temp.path(QStringLiteral("reports"))).removeRecursively());
    picking = FilePicker::pickFile();
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // The last folder is checked when a dialog opens, not when it is remembered: "reports" existed
    // when the file was saved there.
    EXPECT_EQ(QDir(dialog->directory()), QDir(temp.path(QStringLiteral("home"))));
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(await(std::move(picking)), nullptr);
}

// Covers the short time between a dialog being shown and the window system giving it the keyboard.
// Keys typed then are meant for the dialog, so they must not end up in the window below.
TEST_F(FilePickerLinuxTest, keysTypedBeforeTheDialogHasTheKeyboardGoIntoIt)
{
    ActiveWindow main;
    QCoro::Task<std::optional<QUrl>> saving = FilePicker::saveFile("bytes", QStringLiteral("ledger.csv"));
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    // Typed at once, while the window under the dialog still has the keyboard.
    QTest::keyClicks(main.box, QStringLiteral("mine"));
    EXPECT_TRUE(main.box->text().isEmpty());
    // Waits up to five seconds for the dialog to become the active window before its name box is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 5000));
    // Asks only that the typed letters be in the box, as the suggested name "ledger.csv" was there
    // too.
    EXPECT_TRUE(typedName(dialog).contains(QStringLiteral("mine"))) << typedName(dialog).toStdString();
    // Once it has the keyboard, the window under it gets its own keys again.
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_FALSE(await(std::move(saving)).has_value());
    QTest::keyClicks(main.box, QStringLiteral("ok"));
    // An exact match also shows that the earlier "mine" did not reach this box late.
    EXPECT_EQ(main.box->text(), QStringLiteral("ok"));
}

#endif // Q_OS_WIN
