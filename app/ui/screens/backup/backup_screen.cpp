/*
 * Runs the backup page: creating an encrypted backup and offering it for saving, opening a backup
 * to choose what to take from it, and recovering the safety copy. Each job is a coroutine that
 * refuses to start while busyText_ is set, asks its question first, and brackets the work with
 * setBusy. progressRelay and startCancellable tie a running job to the bar and the Cancel button.
 * The page may be closed during a wait, so the jobs hold a QPointer to it, check that before
 * touching the page again, and keep their own pointer to the AppState.
 */
#include "app/ui/screens/backup/backup_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/file_dialogs/file_picker.h"
#include "app/platform/export_folder.h"
#include "app/services/backup/backup_transfer.h"
#include "app/services/backup/opened_backup.h"
#include "app/services/backup/staging_folder.h"
#include "app/services/reminders.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/backup/backup_password_dialog.h"
#include "app/ui/screens/backup/restore_choice_screen.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/shell/modal.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/list_tile.h"
#include "app/util/run_on_worker.h"
#include "app/util/stream_copy.h"
#include "app/util/user_error.h"
#include "app/util/value_format.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Days until the reminder; 0 is shown as "Off". refresh checks the stored value against this list.
constexpr int reminderChoices[] = {0, 7, 14, 30, 60, 90, 180};

// Counts 1024 × 1024 bytes as one megabyte and keeps one decimal: 1572864 bytes give "1.5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

QLabel* wrappedText(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

// Copies the picked file into the private export folder on a worker thread; throws when it
// cannot be read or written.
QCoro::Task<> copyPickedFile(file_dialogs::PlatformFilePtr picked, QString destination)
{
    // The path is read before the work is handed over, so the worker holds two strings of its own
    // and not the picked file object.
    const QString source = picked->path().value_or(QString());
    QFuture<void> copying = runOnWorker([source, destination] { copyFileReplacing(source, destination); });
    co_await copying;
}

} // namespace

// A link is removed as a link, even when it points to a folder, so the folder behind it keeps its
// contents. isSymLink is asked beside exists because exists is false for a link whose target is
// gone. A path that names nothing is left alone, and the result of QFile::remove is dropped.
void deleteQuietly(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        services::removeFolderTree(path);
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

// Only builds the widgets. app_ stays null until showEvent finds the state, so the handlers
// connected here test it before they use it.
BackupScreen::BackupScreen(QWidget* parent) : Page(parent), app_(nullptr)
{
    setObjectName(QStringLiteral("backup-screen"));
    QVBoxLayout* column = reportOptionsPage(this, QStringLiteral("Backup & restore"));
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("backup-progress"));
    bar_->setTextVisible(false);
    bar_->setMaximumHeight(6);
    bar_->hide();
    column->addWidget(bar_);
    column->addWidget(wrappedText(
        QStringLiteral("A backup is a single password-protected file (.oxbackup) containing all your items, photos and "
                       "cleaning history. Keep it somewhere other than this computer. It does not include your PIN, "
                       "reminder settings or saved seller details."),
        TextStyle::bodyMedium));
    lastBackup_ = new QLabel;
    lastBackup_->setObjectName(QStringLiteral("last-backup"));
    setTextStyle(lastBackup_, TextStyle::bodyLarge);
    column->addWidget(lastBackup_);

    // action is a pointer to one of the page's coroutine methods. The click handler copies it,
    // because the parameters of this helper are gone by the time of a click. Rows added to
    // actions_ are the ones that setBusy disables during a job.
    const auto addAction = [&](const QString& title, const QString& line, Icon icon, const QString& name, auto action) {
        ListTile* row = actionRow(title, line, icon, name);
        connect(row, &QAbstractButton::clicked, this, [this, action] { runDetached((this->*action)()); });
        column->addWidget(row);
        actions_.append(row);
    };
    addAction(QStringLiteral("Create backup"), QStringLiteral("Encrypt, then save or share the file"), Icon::backup,
              QStringLiteral("create-backup"), &BackupScreen::backup);
    addAction(QStringLiteral("Open a backup"), QStringLiteral("Merge records, repair missing photos, or replace the collection"),
              Icon::folderOpen, QStringLiteral("open-backup"), &BackupScreen::restore);
    addAction(QStringLiteral("Recover safety copy"), QStringLiteral("Puts back the collection saved before the last replace"),
              Icon::restore, QStringLiteral("recover-safety-copy"), &BackupScreen::recover);

    busyLabel_ = new QLabel;
    busyLabel_->setObjectName(QStringLiteral("backup-busy-label"));
    busyLabel_->hide();
    column->addWidget(busyLabel_);
    cancelButton_ = textButton(QStringLiteral("Cancel"));
    cancelButton_->setObjectName(QStringLiteral("backup-cancel"));
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, &BackupScreen::cancelWork);
    column->addWidget(cancelButton_, 0, Qt::AlignLeft);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* heading = new QLabel(QStringLiteral("Backup reminder"));
    setTextStyle(heading, TextStyle::titleMedium);
    column->addWidget(heading);
    auto* reminderRow = new QHBoxLayout;
    auto* reminderTexts = new QVBoxLayout;
    reminderTexts->addWidget(wrappedText(QStringLiteral("Remind me after"), TextStyle::bodyLarge));
    QLabel* reminderLine = wrappedText(QStringLiteral("Shows a reminder on the home screen when this long has passed since "
                                                      "the last backup (or right away if you have never saved one)."),
                                       TextStyle::bodyMedium);
    reminderLine->setProperty("role", QStringLiteral("muted"));
    reminderTexts->addWidget(reminderLine);
    reminderRow->addLayout(reminderTexts, 1);
    reminder_ = new AppDropdown(QStringLiteral("Remind me after"), true);
    reminder_->setObjectName(QStringLiteral("backup-reminder-days"));
    reminder_->setMinimumWidth(120);
    QList<AppDropdownItem> entries;
    for (const int days : reminderChoices)
        entries.append({days, days == 0 ? QStringLiteral("Off") : QStringLiteral("%1 days").arg(days)});
    reminder_->setItems(entries);
    reminderRow->addWidget(reminder_, 0, Qt::AlignVCenter);
    column->addLayout(reminderRow);
    connect(reminder_, &AppDropdown::picked, this, [this](const QVariant& value) {
        if (app_)
            runDetached(app_->setBackupReminderDays(value.toInt()));
    });
    notify_ = addSwitchRow(column, QStringLiteral("Also send a notification"),
                           QStringLiteral("A private notification on this computer when a backup is due. Nothing is "
                                          "sent anywhere."),
                           QStringLiteral("backup-notify"));
    // Connected to clicked and not to toggled: refresh calls setChecked, which emits toggled but
    // not clicked, so showing the stored setting does not write it again.
    connect(notify_, &QCheckBox::clicked, this, [this](bool on) {
        // The lambda captures nothing and takes its values as parameters. Parameters live in the
        // coroutine's frame, while captures would be lost with the temporary lambda at the first
        // wait.
        runDetached([](QPointer<BackupScreen> self, bool on) -> QCoro::Task<> {
            if (!self || !self->app_)
                co_return;
            QCoro::Task<bool> setting = self->app_->setBackupNotify(on);
            const bool allowed = co_await std::move(setting);
            if (!self)
                co_return;
            if (!allowed)
                showSnack(self, self->app_->reminders().refusal().value_or(
                                    QStringLiteral("Notifications could not be turned on for this computer.")));
            // The click has already flipped the switch, so after a refusal this puts it back to
            // what the app holds.
            self->refresh();
        }(this, on));
    });
    column->addStretch(1);
    // Focus given to the page goes to the first action row, "Create backup".
    setFocusProxy(actions_.first());
}

void BackupScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The state is looked up on showing and connected once. If none is found, the next showing
    // tries again. The refresh below runs each time, so changes made while the page was not
    // connected show up too.
    if (!app_) {
        app_ = AppState::of(this);
        if (app_)
            connect(app_, &AppState::changed, this, &BackupScreen::refresh);
    }
    refresh();
}

void BackupScreen::refresh()
{
    if (!app_)
        return;
    const std::optional<QDateTime>& last = app_->lastBackup();
    lastBackup_->setText(QStringLiteral("Last backup: ") + (last ? formatDate(*last) : QStringLiteral("Never")));
    const int days = app_->backupReminderDays();
    // A stored number outside the list has no entry to select, so the dropdown falls back to 30: a
    // stored 45 is shown as "30 days". The notification switch follows the real number and is
    // disabled only at 0.
    const bool offered = std::find(std::begin(reminderChoices), std::end(reminderChoices), days) != std::end(reminderChoices);
    reminder_->setValue(offered ? days : 30);
    notify_->setChecked(app_->backupNotify());
    notify_->setEnabled(days != 0);
}

// A text starts or renames the busy state, and no text ends it. Ending also drops the progress and
// the cancel token, so the next job starts with a bar without a figure and with no Cancel button
// until it asks for one through startCancellable.
void BackupScreen::setBusy(std::optional<QString> text)
{
    busyText_ = std::move(text);
    const bool busy = busyText_.has_value();
    for (QAbstractButton* action : actions_)
        action->setEnabled(!busy);
    bar_->setVisible(busy);
    busyLabel_->setVisible(busy);
    cancelButton_->setVisible(busy && cancel_.has_value());
    if (!busy) {
        progress_.reset();
        cancel_.reset();
    }
    // With progress_ empty, the blank value is not evaluated: showProgress then picks the moving
    // bar and refreshes the label.
    showProgress(progress_.value_or(services::BackupProgress{}));
}

void BackupScreen::showProgress(const services::BackupProgress& progress)
{
    // The member decides whether there is any progress, the parameter gives the figures; callers
    // must therefore set progress_ first, as progressRelay does.
    const std::optional<double> fraction = progress_ ? progress.fraction() : std::nullopt;
    if (fraction) {
        // Thousandths keep the bar smooth: a fraction of 0.256 sets it to 256.
        bar_->setRange(0, 1000);
        bar_->setValue(int(*fraction * 1000));
    } else {
        // Equal limits of 0 make QProgressBar show movement without a figure, for work whose size
        // is not known.
        bar_->setRange(0, 0);
    }
    busyLabel_->setText(busyLabel());
}

QString BackupScreen::busyLabel() const
{
    if (!busyText_)
        return {};
    // With 12 of 40 files and 3145728 of 10485760 bytes done, the text gains " (12/40 files, 3.0 /
    // 10.0 MB)". While the total is 0 the plain text stands alone.
    if (progress_ && progress_->total > 0)
        return *busyText_ + QStringLiteral(" (%1/%2 files, %3 / %4 MB)")
                                .arg(formatInt(progress_->done), formatInt(progress_->total), megabytes(progress_->bytesDone),
                                     megabytes(progress_->bytesTotal));
    return *busyText_;
}

// The callback holds the page weakly, so a report that arrives after the page was closed is
// dropped.
ProgressRelay BackupScreen::progressRelay()
{
    QPointer<BackupScreen> self(this);
    return [self](const services::BackupProgress& progress) {
        if (!self)
            return;
        self->progress_ = progress;
        self->showProgress(progress);
    };
}

// Call it after setBusy has set a text: the Cancel button shows only while the page is busy. Each
// job gets a new token, so an earlier request to stop does not carry over.
CancelToken BackupScreen::startCancellable()
{
    cancel_ = CancelToken();
    cancelButton_->setVisible(busyText_.has_value());
    return *cancel_;
}

// Only asks the job to stop. The page stays busy until the job's coroutine catches Cancelled and
// calls setBusy itself.
void BackupScreen::cancelWork()
{
    if (cancel_)
        cancel_->request();
}

QCoro::Task<> BackupScreen::backup()
{
    if (busyText_ || !app_)
        co_return;
    QPointer<BackupScreen> self(this);
    // Kept as a local because members of the page cannot be read any more if it is closed during a
    // wait.
    AppState* app = app_;
    QCoro::Task<std::optional<QString>> asking = askBackupPassword(this, true);
    const std::optional<QString> password = co_await std::move(asking);
    // Covers a cancelled password dialog as well as a page closed while it was open.
    if (!password || !self)
        co_return;
    setBusy(QStringLiteral("Creating encrypted backup…"));
    CancelToken cancel = startCancellable();
    QString file;
    try {
        QCoro::Task<QString> creating = app->createBackup(*password, progressRelay(), cancel);
        file = co_await std::move(creating);
    } catch (const Cancelled&) {
        if (self)
            self->setBusy(std::nullopt);
        co_return;
    } catch (const UserError& error) {
        reportActionFailure(self, std::current_exception(), error.sentence());
        if (self)
            self->setBusy(std::nullopt);
        co_return;
    } catch (...) {
        reportActionFailure(self, std::current_exception(), QStringLiteral("Could not create the backup."));
        if (self)
            self->setBusy(std::nullopt);
        co_return;
    }
    // Nobody is left to be offered the finished file, so it is deleted instead of staying behind
    // unseen.
    if (!self) {
        deleteQuietly(file);
        co_return;
    }
    // The job of creating ends here; offerBackup sets its own busy text once the user has picked a
    // way to save.
    setBusy(std::nullopt);
    QCoro::Task<> offering = offerBackup(file);
    co_await std::move(offering);
}

namespace {

// The values travel through the panel's result as int. Dismissing the sheet gives an invalid
// QVariant, so that case needs no value of its own.
enum class OfferAnswer { save = 1, share = 2 };

// The sheet that offers the finished backup: its name and size, then saving or sending it on.
QWidget* offerSheet(const QString& fileName, qint64 size)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("backup-ready-sheet"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ready = new QLabel(QStringLiteral("Backup ready"));
    setTextStyle(ready, TextStyle::titleMedium);
    layout->addWidget(ready);
    auto* details = new QLabel(fileName + QStringLiteral(" • ") + megabytes(size) + QStringLiteral(" MB"));
    details->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(details);
    const auto addRow = [&](const QString& title, const QString& line, Icon icon, const QString& name, OfferAnswer answer) {
        ListTile* row = actionRow(title, line, icon, name);
        // Captures by value, since the helper's parameters no longer exist when the row is
        // clicked.
        QObject::connect(row, &QAbstractButton::clicked, content, [content, answer] {
            if (ModalPanel* panel = ModalPanel::of(content))
                panel->close(int(answer));
        });
        layout->addWidget(row);
        return row;
    };
    ListTile* save = addRow(QStringLiteral("Save to a folder…"),
                            QStringLiteral("Pick any folder, such as another drive, a USB stick or a folder your cloud "
                                           "storage keeps in sync."),
                            Icon::folderOpen, QStringLiteral("backup-save"), OfferAnswer::save);
    addRow(QStringLiteral("Share / send to…"), QStringLiteral("Save a copy to send on, for example by email."), Icon::share,
           QStringLiteral("backup-share"), OfferAnswer::share);
    content->setFocusProxy(save);
    return content;
}

} // namespace

QCoro::Task<> BackupScreen::offerBackup(QString file)
{
    QPointer<BackupScreen> self(this);
    AppState* app = app_;
    auto* sheet = offerSheet(QFileInfo(file).fileName(), QFileInfo(file).size());
    QFuture<QVariant> offering = showBottomSheet(this, sheet);
    sheet->setFocus();
    const QVariant answer = co_await offering;
    // The sheet was dismissed without a choice. The file goes even if the page has been closed, as
    // this test comes before the one on self.
    if (!answer.isValid()) {
        deleteQuietly(file);
        co_return;
    }
    if (!self)
        co_return;
    const bool share = answer.toInt() == int(OfferAnswer::share);
    // This desktop has no share sheet: sharing saves through the save dialog too, and says so.
    setBusy(QStringLiteral("Saving backup to folder…"));
    try {
        if (share)
            app->holdLockUntilResume();
        // The lambda copies file and share, and the task is held in a local until its wait is
        // over.
        QCoro::Task<services::BackupSaveOutcome> saving =
            app->withoutAutoLock<services::BackupSaveOutcome>([file, share]() {
                return share ? services::shareBackupFileFromPath(file)
                             : services::saveBackupFileFromPath(QFileInfo(file).fileName(), file);
            });
        const services::BackupSaveOutcome outcome = co_await std::move(saving);
        // A cancelled save does not count as a backup, so the date of the last one stays as it is.
        if (outcome != services::BackupSaveOutcome::cancelled) {
            // Goes through app and not through the page, so a finished save is recorded even when
            // the page has been closed meanwhile.
            QCoro::Task<> marking = app->markBackupSaved();
            co_await std::move(marking);
            // The source file goes only after a save that reports copied; with sharing or another
            // outcome it stays. This comes after the marking, so if that throws, the file is still
            // there.
            if (outcome == services::BackupSaveOutcome::copied && !share)
                deleteQuietly(file);
            if (self && !share)
                showSnack(self, QStringLiteral("Backup saved"));
        }
    } catch (...) {
        reportActionFailure(self, std::current_exception(), QStringLiteral("Could not save or share the backup file."));
    }
    // Reached after success, cancelling and failure alike, so the rows come back in each case.
    if (self)
        self->setBusy(std::nullopt);
}

QCoro::Task<> BackupScreen::restore()
{
    if (busyText_ || !app_)
        co_return;
    QPointer<BackupScreen> self(this);
    AppState* app = app_;
    QCoro::Task<bool> asking = askQuestion(
        this, QStringLiteral("Open a backup?"),
        QStringLiteral("You can merge the backup into this collection, or replace the entire collection. Nothing changes "
                       "until you confirm on the next screen."),
        QStringLiteral("Cancel"), QStringLiteral("Choose backup file"));
    // The wait stands left of the test on self, so self is read after the dialog has closed, when
    // the page may be gone.
    if (!co_await std::move(asking) || !self)
        co_return;
    QCoro::Task<file_dialogs::PlatformFilePtr> picking =
        app->withoutAutoLock<file_dialogs::PlatformFilePtr>([]() {
            return file_dialogs::FilePicker::pickFile(file_dialogs::FileType::any, std::nullopt, std::nullopt);
        });
    const file_dialogs::PlatformFilePtr picked = co_await std::move(picking);
    if (!picked || !self)
        co_return;

    // Set only when a private copy is started, and the end of the method deletes just that copy. A
    // picked file that is read in place is never removed.
    std::optional<QString> copy;
    QString path = picked->path().value_or(QString());
    try {
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            copy = QDir(platform::exportDir()).filePath(restoreInputName);
            setBusy(QStringLiteral("Reading backup file…"));
            try {
                QDir().mkpath(platform::exportDir());
                QCoro::Task<> copying = copyPickedFile(picked, *copy);
                co_await std::move(copying);
            } catch (...) {
                deleteQuietly(*copy);
                if (self)
                    self->setBusy(std::nullopt);
                reportActionFailure(self, std::current_exception(), QStringLiteral("Could not read that file."));
                co_return;
            }
            if (!self) {
                deleteQuietly(*copy);
                co_return;
            }
            // The reading step is over; the password dialog opens with the page idle, and
            // decrypting sets its own text.
            setBusy(std::nullopt);
            path = *copy;
        }

        std::optional<services::OpenedBackup> opened;
        // Asks again until a backup is open, the user gives up, the page closes, or an error comes
        // up that another password would not cure. Leaving the loop does not end the method,
        // because the clean-up below must still run.
        while (!opened && self) {
            QCoro::Task<std::optional<QString>> askingPassword = askBackupPassword(self, false);
            const std::optional<QString> password = co_await std::move(askingPassword);
            if (!password || !self)
                break;
            self->setBusy(QStringLiteral("Decrypting…"));
            CancelToken cancel = self->startCancellable();
            try {
                QCoro::Task<services::OpenedBackup> opening =
                    app->openBackupFile(path, *password, self->progressRelay(), cancel);
                opened = co_await std::move(opening);
                if (self)
                    self->setBusy(std::nullopt);
            } catch (const Cancelled&) {
                if (self)
                    self->setBusy(std::nullopt);
                break;
            } catch (const UserError& error) {
                reportActionFailure(self, std::current_exception(), error.sentence());
                if (!self)
                    break;
                // Ending the busy state here also clears the old progress and token, so the next
                // attempt starts fresh.
                self->setBusy(std::nullopt);
                // Whether to ask again hangs on the wording: a sentence such as "Wrong password"
                // contains the word and leads to another round, any other closes the attempt. A
                // rewording of these errors without "password" would end the retries.
                if (!error.sentence().toLower().contains(QStringLiteral("password")))
                    break;
            } catch (...) {
                reportActionFailure(self, std::current_exception(),
                                    QStringLiteral("That file could not be opened as a backup."));
                if (self)
                    self->setBusy(std::nullopt);
                break;
            }
        }
        // The backup's rows move to the page of choices, which lets go of them when it goes.
        const std::optional<QString> staging = opened ? std::optional(opened->stagingPath) : std::nullopt;
        if (opened && self) {
            Navigator* navigator = Navigator::of(self);
            if (navigator) {
                // std::exchange empties opened at once, so this coroutine does not keep the rows
                // while it waits. The wait lasts until the page of choices is done, and the
                // staging folder must not go earlier.
                QFuture<QVariant> choosing = navigator->push(new RestoreChoiceScreen(*std::exchange(opened, std::nullopt)));
                co_await choosing;
            }
        }
        // The staging folder may hold many thousands of files: it is moved aside at once, so the
        // next backup opened extracts into a free path while this one's files go on a worker.
        if (staging)
            services::removeFolderTreeSoon(*staging);
    } catch (...) {
        if (self)
            self->setBusy(std::nullopt);
        reportActionFailure(self, std::current_exception(),
                            QStringLiteral("That file could not be opened as a backup."));
    }
    if (copy)
        deleteQuietly(*copy);
}

// Offers no Cancel button while it works: startCancellable is not called, so setBusy keeps the
// button hidden.
QCoro::Task<> BackupScreen::recover()
{
    if (busyText_ || !app_)
        co_return;
    QPointer<BackupScreen> self(this);
    AppState* app = app_;
    QCoro::Task<bool> asking = askQuestion(
        this, QStringLiteral("Recover the safety copy?"),
        QStringLiteral("This puts back the collection saved before the last replace. Everything added or changed since "
                       "then will be gone from the app."),
        QStringLiteral("Cancel"), QStringLiteral("Recover"));
    if (!co_await std::move(asking) || !self)
        co_return;
    setBusy(QStringLiteral("Restoring the safety copy…"));
    try {
        QCoro::Task<> recovering = app->recoverSafetyCopy();
        co_await std::move(recovering);
        // The collection is already back at this point; a closed page only means that the message
        // is left out.
        if (self)
            showSnack(self, QStringLiteral("The collection from before the last replace is back."));
    } catch (const UserError& error) {
        reportActionFailure(self, std::current_exception(), error.sentence());
    } catch (...) {
        reportActionFailure(self, std::current_exception(), QStringLiteral("The safety copy could not be restored."));
    }
    // Stands after the handlers so that success and failure both release the page.
    if (self)
        self->setBusy(std::nullopt);
}

} // namespace ui

#include "moc_backup_screen.cpp"
