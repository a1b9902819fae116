/*
 * Takes the backup page through creating, saving, opening and recovering backups by working its
 * real dialogs, and checks the files on disk beside what the page says. A new backup waits in the
 * "exports" folder until it has been copied to the chosen place; an opened one is unpacked into
 * "restore-staging" while the choice screen is up. The helpers run these ways step by step and
 * depend on their order: question, file dialog, password. The page works asynchronously, so the
 * tests wait for a dialog, a message or an empty busy text before going on.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "app/ui/screens/backup/backup_screen.h"

#include "app/platform/export_folder.h"
#include "app/services/backup/backup_format.h"
#include "app/services/backup/sqlite_file.h"
#include "app/services/backup/staging_folder.h"
#include "app/ui/kit/icons.h"
#include "app/ui/screens/backup/restore_choice_screen.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/app_dropdown.h"
#include "support/applied_theme.h"
#include "support/plain_text.h"
#include "ui/screens/backup/backup_screen_fixture.h"
#include "support/diagnostic_log_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace dialog_driver;
using ui::BackupScreen;

namespace {

// Used both to make the backups and to open them. Its 13 characters are well over the page's
// minimum of 8.
const QString password = QStringLiteral("correct horse");

class BackupScreenTest : public BackupScreenFixture {
protected:
    BackupScreen* open()
    {
        auto* screen = new BackupScreen;
        navigator.push(screen);
        return screen;
    }
    // The folder where a new backup waits until it is saved: "exports" in the data folder.
    QString outgoingDir() const { return QDir(*state.dataDir()).filePath(QStringLiteral("exports")); }
    // Counts backup files only. A folder that does not exist yet gives an empty list too, so
    // callers need not know whether it was made.
    QStringList outgoing() const { return QDir(outgoingDir()).entryList({QStringLiteral("*.oxbackup")}, QDir::Files); }
    // Creates a backup through the page up to the ready sheet.
    void createUpToTheSheet()
    {
        // The steps must come in this order, as each dialog opens from the one before. A failed
        // ASSERT leaves only this helper; the calling test goes on to its next step.
        click(QStringLiteral("create-backup"));
        EXPECT_EQ(answerPassword(password, password), QString());
        ASSERT_NE(awaitShown(QStringLiteral("backup-ready-sheet"), 60000), nullptr);
    }
    QFileDialog* awaitFileDialog()
    {
        (void)QTest::qWaitFor([] { return shownDialog() != nullptr; }, 20000);
        // Null when no dialog came within 20 seconds, so callers check it before they use it.
        return shownDialog();
    }
    // A backup of this collection saved in the folder; its path.
    QString savedBackupIn(const QString& folder)
    {
        createUpToTheSheet();
        click(QStringLiteral("backup-save"));
        QFileDialog* dialog = awaitFileDialog();
        // EXPECT and not ASSERT: Google Test's ASSERT returns without a value, which does not
        // compile in a function that returns a path.
        EXPECT_NE(dialog, nullptr);
        choose(dialog, folder, QStringLiteral("mine.oxbackup"));
        EXPECT_EQ(awaitMessage(), QStringLiteral("Backup saved"));
        return QDir(folder).filePath(QStringLiteral("mine.oxbackup"));
    }
    void pickInOpenDialog(const QString& file)
    {
        // The page asks a question before it shows the file dialog. The caller must have clicked
        // "open-backup" already; the password dialog comes after this.
        click(QStringLiteral("question-confirm"));
        QFileDialog* dialog = awaitFileDialog();
        ASSERT_NE(dialog, nullptr);
        choose(dialog, QFileInfo(file).path(), QFileInfo(file).fileName());
    }
    QTemporaryDir chosen;
};

} // namespace

TEST_F(BackupScreenTest, thePasswordDialogRefusesShortOrUnmatchedPasswordsAndCancelWritesNothing)
{
    open();
    click(QStringLiteral("create-backup"));
    struct Case {
        QString password;
        QString repeat;
        QString error;
    };
    // "short" has 5 characters and the limit is 8. The second pair is long enough and differs only
    // in the case of its last letter, so the comparison must be exact. The dialog stays open after
    // a refusal, which lets the second pair be typed into the same one.
    const Case cases[] = {
        {"short", "short", "Use at least 8 characters"},
        {"long enough", "long enougH", "Passwords do not match"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerPassword(c.password, c.repeat), c.error);
    click(QStringLiteral("backup-password-cancel"));
    // Nothing is expected to happen, so there is nothing to wait for; the pause gives an unwanted
    // write the time to show up.
    QTest::qWait(200);
    EXPECT_TRUE(outgoing().isEmpty());
    EXPECT_FALSE(state.lastBackup().has_value());
}

TEST_F(BackupScreenTest, aSavedBackupIsCopiedWhereChosenAndMarkedOnlyThen)
{
    auto* screen = open();
    createUpToTheSheet();
    click(QStringLiteral("backup-save"));
    QFileDialog* dialog = awaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    press(dialog, QDialogButtonBox::Cancel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->busyText(); }, 10000));
    EXPECT_FALSE(state.lastBackup().has_value()) << "a cancelled save is no backup";
    EXPECT_EQ(outgoing().size(), 1) << "the backup waits for the next clean-up";

    // Creates a second backup while the first, whose save was cancelled, still lies in the
    // outgoing folder. The folder must be empty at the end, so the first one has to be gone as
    // well.
    const QString saved = savedBackupIn(chosen.path());
    EXPECT_GT(QFileInfo(saved).size(), 0);
    EXPECT_TRUE(state.lastBackup().has_value());
    EXPECT_TRUE(outgoing().isEmpty()) << "the outgoing copy is removed after a complete copy";
}

TEST_F(BackupScreenTest, savingTheBackupOntoItselfKeepsIt)
{
    auto* screen = open();
    createUpToTheSheet();
    const QStringList files = outgoing();
    ASSERT_EQ(files.size(), 1);
    click(QStringLiteral("backup-share"));
    QFileDialog* dialog = awaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(screen->busyText().value_or(QString()), QStringLiteral("Saving backup to folder…"))
        << "sharing saves through the save dialog here";
    // The chosen file exists, so the dialog will ask whether to replace it. The answer has to be
    // arranged before choose, which brings the question up.
    answerReplaceQuestionWith(dialog, QMessageBox::Yes);
    choose(dialog, outgoingDir(), files.first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.lastBackup().has_value(); }, 10000));
    QTest::qWait(100);
    // Source and target are one file here. Removing the outgoing copy after the save, as happens
    // for another folder, would delete the only backup.
    EXPECT_EQ(outgoing(), files);
    EXPECT_GT(QFileInfo(QDir(outgoingDir()).filePath(files.first())).size(), 0);
}

TEST_F(BackupScreenTest, aWrongPasswordAsksAgainAndClosingTheChoiceScreenRemovesTheStaging)
{
    auto* screen = open();
    const QString saved = savedBackupIn(chosen.path());
    click(QStringLiteral("open-backup"));
    pickInOpenDialog(saved);
    // The empty result says only that the dialog showed no error of its own. The password is tried
    // on the file afterwards, and the failure comes as a snack message.
    EXPECT_EQ(answerPassword(QStringLiteral("wrong one")), QString());
    const QString wrong = awaitMessage();
    EXPECT_TRUE(wrong.toLower().contains(QStringLiteral("password"))) << wrong.toStdString();
    // No file is picked again: the page asks for the password of the same backup once more.
    EXPECT_EQ(answerPassword(password), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::RestoreChoiceScreen*>(navigator.currentPage()); }, 60000));
    const QString staging = QDir(*state.dataDir()).filePath(QStringLiteral("restore-staging"));
    EXPECT_TRUE(QFileInfo(staging).isDir());
    // Leaving the choice screen is what starts the removal of the staging folder, so its
    // disappearance is waited for.
    navigator.pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(staging); }, 10000));
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(screen->busyText());
}

// The merge choices, left by "Save merge" or by Back, give the keyboard back to "Open backup",
// which opened them, though it was busy (and so handed the keyboard on) while the backup was
// opened: a Space then opens no other control's menu.
TEST_F(BackupScreenTest, leavingTheChoices_givesTheKeyboardBackToOpenBackup)
{
    BackupScreen* screen = open();
    const QString saved = savedBackupIn(chosen.path());
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    auto* opener = screen->findChild<QAbstractButton*>(QStringLiteral("open-backup"));
    // Both ways of leaving run on the same page and the same file, so the second round also shows
    // that the first left the page ready for use.
    for (const char* leave : {"save-merge", "back"}) {
        SCOPED_TRACE(leave);
        opener->setFocus();
        click(QStringLiteral("open-backup"));
        pickInOpenDialog(saved);
        EXPECT_EQ(answerPassword(password), QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::RestoreChoiceScreen*>(navigator.currentPage()); }, 60000));
        if (QString::fromLatin1(leave) == QStringLiteral("back"))
            navigator.pop();
        else
            click(QStringLiteral("save-merge"));
        // The page may be on top again before its work has ended, so the busy text must be gone
        // too before the focus is checked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentPage() == screen && !screen->busyText(); }, 60000));
        EXPECT_EQ(navigator.window()->focusWidget(), opener);
        // Sent to the window and not to a widget, so the key goes wherever the keyboard focus
        // really is. On the reminder's dropdown it would open the menu.
        QTest::keyClick(navigator.windowHandle(), Qt::Key_Space);
        QApplication::processEvents();
        EXPECT_EQ(screen->findChild<ui::AppDropdown*>(QStringLiteral("backup-reminder-days"))->menuList(), nullptr);
        // The Space pressed "Open backup", so its question is up. Declining it confirms that and
        // clears the page for the next round.
        click(QStringLiteral("question-decline"));
    }
}

// Closing the choice screen frees the staging path at once, however long its files take to go
// (here: the background threads are all busy), so a backup opened next never extracts into a
// folder that is still being removed.
TEST_F(BackupScreenTest, closingTheChoiceScreenFreesTheStagingPathBeforeItsFilesAreRemoved)
{
    open();
    const QString saved = savedBackupIn(chosen.path());
    click(QStringLiteral("open-backup"));
    pickInOpenDialog(saved);
    EXPECT_EQ(answerPassword(password), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::RestoreChoiceScreen*>(navigator.currentPage()); }, 60000));
    const QString staging = QDir(*state.dataDir()).filePath(QStringLiteral("restore-staging"));
    ASSERT_TRUE(QFileInfo(staging).isDir());

    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread allowed and that one held by the job below, no other work can start in the
    // global pool until busy is released.
    pool->setMaxThreadCount(1);
    QSemaphore busy;
    QSemaphore started;
    pool->start([&] {
        started.release();
        busy.acquire();
    });
    // Without this wait the pop could put its own work in the pool before the blocking job runs,
    // and the test would prove nothing.
    started.acquire();
    navigator.pop();
    // Kept in a variable and checked later. Ending the test here would leave the job waiting on
    // semaphores that no longer exist, and the pool limited to one thread for the tests that
    // follow.
    const bool freed = QTest::qWaitFor([&] { return !QFileInfo::exists(staging); }, 3000);
    busy.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    EXPECT_TRUE(freed) << "the staging path waited for the busy background threads";
    // The path can be free while the files still lie beside it under another name. This call
    // clears such folders, and the listing, which includes hidden entries, shows that nothing with
    // the prefix remains.
    EXPECT_TRUE(services::removeFoldersMovedAsideFrom(staging));
    EXPECT_TRUE(QDir(*state.dataDir()).entryList({QStringLiteral("restore-staging*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(BackupScreenTest, cancellingThePasswordEndsTheOpenAndAFileThatIsNoBackupSaysSo)
{
    auto* screen = open();
    const QString notBackup = chosen.filePath(QStringLiteral("notes.oxbackup"));
    {
        QFile file(notBackup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Enough bytes to look like a file with content, but no backup. The file object closes at
        // the end of this block, so the bytes are on disk before the page opens it.
        file.write(QByteArray(8192, 'n'));
    }
    click(QStringLiteral("open-backup"));
    pickInOpenDialog(notBackup);
    ASSERT_NE(awaitShown(QStringLiteral("backup-password")), nullptr);
    click(QStringLiteral("backup-password-cancel"));
    QTest::qWait(200);
    // Cancelling is the user's own choice, so it ends the opening without a message.
    EXPECT_FALSE(snacks.hasMessage());

    click(QStringLiteral("open-backup"));
    pickInOpenDialog(notBackup);
    EXPECT_EQ(answerPassword(password), QString());
    EXPECT_FALSE(awaitMessage().isEmpty());
    // A file that does not open reads like a wrong password: the page may ask again.
    if (awaitShown(QStringLiteral("backup-password"), 1000))
        click(QStringLiteral("backup-password-cancel"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->busyText(); }, 5000));
    EXPECT_EQ(navigator.findChild<ui::RestoreChoiceScreen*>(), nullptr);
}

TEST_F(BackupScreenTest, aBackupFromANewerVersionShowsItsVersionTextAsItStands)
{
    const AppliedTheme theme(ui::Brightness::light);
    const QString version = QStringLiteral("<b>9.1</b><img src=\"x\">");
    const QString newer = chosen.filePath(QStringLiteral("newer.oxbackup"));
    {
        // Builds a small encrypted file that holds nothing but the table describing a backup. The
        // key is set before the first statement, as an encrypted SQLite file needs it to be read
        // or written. The statement and the file close at the end of the block, before the page
        // opens the file.
        services::SqliteFile file(newer, services::SqliteFile::Mode::readWriteCreate);
        services::backupFormat::keyConnection(file, password);
        file.exec(services::backupFormat::createMeta);
        data::Statement insert = file.prepare(QStringLiteral("INSERT INTO backup_meta VALUES (?, ?)"));
        for (const auto& [key, value] : {std::pair(QStringLiteral("format"), QStringLiteral("2")),
                                         std::pair(QStringLiteral("schema_version"), QStringLiteral("14")),
                                         std::pair(QStringLiteral("app_version"), version)}) {
            // One prepared statement serves all three rows. SQLite takes new values only after a
            // reset, so it is reset after each run.
            insert.bind(1, key).bind(2, value).run();
            insert.reset();
        }
    }
    open();
    click(QStringLiteral("open-backup"));
    pickInOpenDialog(newer);
    EXPECT_EQ(answerPassword(password), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 30000));
    EXPECT_EQ(snacks.message(), QStringLiteral("This backup was made by a newer version of the app (") + version +
                                    QStringLiteral("). Update the app, then restore."));
    // The message is right as a string already; this finds the label that draws it, to check that
    // the tags appear as characters.
    const QList<QLabel*> shown = labelsShowing(&snacks, version);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(drawnAsItStands(shown.front()));
}

TEST_F(BackupScreenTest, recoverAsksFirstAndSaysWhenThereIsNoSafetyCopy)
{
    open();
    click(QStringLiteral("recover-safety-copy"));
    click(QStringLiteral("question-decline"));
    QTest::qWait(200);
    EXPECT_FALSE(snacks.hasMessage());
    click(QStringLiteral("recover-safety-copy"));
    click(QStringLiteral("question-confirm"));
    EXPECT_EQ(awaitMessage(), QStringLiteral("No safety copy from a previous replace was found on this device."));
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("BackupException"))) << "the cause is recorded";
}

// "Recover the safety copy?" stands once, however the keys and clicks come: asked right after
// another question was answered (that panel not yet deleted), the pages under it take no key, so
// no Tab or Enter reaches its row again; an Enter and a click on the row at once ask once. Cancel
// and Escape close it for good, and nothing is recovered without an answer.
TEST_F(BackupScreenTest, theSafetyCopyQuestionNeverStacks_andCancelOrEscapeCloseItForGood)
{
    BackupScreen* screen = open();
    QApplication::setActiveWindow(&navigator);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    auto* recover = awaitShown<QAbstractButton>(QStringLiteral("recover-safety-copy"));
    ASSERT_NE(recover, nullptr);
    // Counts the panels that are open and visible. An answered panel can remain a child of the
    // navigator until it is deleted, so counting the children alone would give too many.
    const auto questions = [&] {
        int open = 0;
        for (auto* panel : navigator.findChildren<ui::ModalPanel*>())
            open += panel->isOpen() && panel->isVisible() ? 1 : 0;
        return open;
    };
    // The topmost panel must hold the focus. With no panel open this is false, so a closed
    // question cannot pass for a focused one.
    const auto focusInQuestion = [&] {
        ui::ModalPanel* panel = ui::ModalPanel::topOf(&navigator);
        return panel && panel->isAncestorOf(QApplication::focusWidget());
    };
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
        // "Open a backup?" answered with Escape, and the safety copy asked for in the same turn.
        click(QStringLiteral("open-backup"));
        ASSERT_NE(awaitShown(QStringLiteral("question-dialog")), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        recover->click();
        ASSERT_EQ(questions(), 1);
        EXPECT_TRUE(focusInQuestion());
        // Tab must go round inside the question; if it gets out to the page, the failure prints
        // the step at which it did.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_TRUE(focusInQuestion()) << i;
        }
        // Sent straight to the row under the question, past the focus, to show that even then no
        // second question opens.
        QTest::keyClick(recover, Qt::Key_Return);
        QTest::qWait(300);
        EXPECT_EQ(questions(), 1);
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            click(QStringLiteral("question-decline"));
        QTest::qWait(300);
        EXPECT_EQ(questions(), 0);
    }
    // Enter on the row and a click on it at once.
    recover->setFocus();
    QTest::keyClick(recover, Qt::Key_Return);
    // The Return may already have disabled the row. If it has not, the click comes in the same
    // turn and tries to open a second question.
    if (recover->isEnabled())
        recover->click();
    QTest::qWait(300);
    EXPECT_EQ(questions(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(300);
    EXPECT_EQ(questions(), 0);
    EXPECT_FALSE(snacks.hasMessage());
    // After a question closed without a yes, the page must not be left looking busy.
    EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("backup-busy-label"))->isVisible());
}

TEST_F(BackupScreenTest, theThreeActionsCarryASymbolAndAChevronAndEnterRunsThem)
{
    BackupScreen* screen = open();
    for (const char* name : {"create-backup", "open-backup", "recover-safety-copy"}) {
        SCOPED_TRACE(name);
        auto* row = awaitShown<QAbstractButton>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr);
        // Symbols at both ends: the first and the last things in the row are pictures.
        const auto isPicture = [](QLabel* label) { return dynamic_cast<ui::IconLabel*>(label) != nullptr || !label->pixmap().isNull(); };
        QList<QLabel*> pictures;
        for (QLabel* label : row->findChildren<QLabel*>())
            if (isPicture(label) && label->isVisible())
                pictures.append(label);
        ASSERT_EQ(pictures.size(), 2);
        // findChildren follows the object tree and not the layout. Sorted by x, the first is the
        // symbol on the left and the last the chevron on the right.
        std::sort(pictures.begin(), pictures.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        EXPECT_LT(pictures.front()->x(), row->width() / 4);
        // In a row 400 pixels wide, the left picture must start before 100 and the right one end
        // beyond 300.
        EXPECT_GT(pictures.back()->geometry().right(), row->width() * 3 / 4);
        for (QLabel* label : row->findChildren<QLabel*>())
            if (!isPicture(label) && label->isVisible()) {
                EXPECT_GT(label->x(), pictures.front()->geometry().right()) << label->text().toStdString();
            }
    }
    // Enter on the focused row runs it, as a click does.
    QApplication::setActiveWindow(&navigator);
    auto* recover = screen->findChild<QAbstractButton*>(QStringLiteral("recover-safety-copy"));
    recover->setFocus();
    QTest::keyClick(recover, Qt::Key_Return);
    click(QStringLiteral("question-decline"));
}

TEST_F(BackupScreenTest, theReminderShowsThirtyDaysForAnIntervalItDoesNotOfferAndOffDisablesTheNotification)
{
    // The dropdown has no entry for 45 days, so it shows 30; the stored value must stay 45 until
    // the user picks something.
    await(state.setBackupReminderDays(45));
    auto* screen = open();
    auto* days = awaitShown<ui::AppDropdown>(QStringLiteral("backup-reminder-days"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->shownText(), QStringLiteral("30 days"));
    EXPECT_EQ(state.backupReminderDays(), 45) << "showing changes nothing";
    auto* notify = screen->findChild<QCheckBox*>(QStringLiteral("backup-notify"));
    EXPECT_TRUE(notify->isEnabled());
    // Entry 0 is "Off" and is stored as 0 days. The choice is saved asynchronously, so the stored
    // value is waited for before the checkbox is checked.
    days->pickIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.backupReminderDays() == 0; }, 5000));
    EXPECT_FALSE(notify->isEnabled());
    EXPECT_EQ(days->shownText(), QStringLiteral("Off"));
}

#endif
