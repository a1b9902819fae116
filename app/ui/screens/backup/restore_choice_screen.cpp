#include "app/ui/screens/backup/restore_choice_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_field_diffs.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/util/errors.h"
#include "app/util/freed_memory.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"
#include "app/util/user_error.h"
#include "app/util/value_format.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

using services::MergeChoice;
using services::MergeDifference;

namespace {

QLabel* text(const QString& content, TextStyle style = TextStyle::bodyMedium)
{
    auto* label = new QLabel(content);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

QFrame* card()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setProperty("role", QStringLiteral("card"));
    return frame;
}

QString kindName(MergeDifference kind)
{
    switch (kind) {
    case MergeDifference::details: return QStringLiteral("details");
    case MergeDifference::deletedHere: return QStringLiteral("deleted-here");
    case MergeDifference::deletedInBackup: return QStringLiteral("deleted-in-backup");
    }
    return {};
}

QString kindHeading(MergeDifference kind)
{
    switch (kind) {
    case MergeDifference::details: return QStringLiteral("Details differ");
    case MergeDifference::deletedHere: return QStringLiteral("Deleted on this device, still in the backup");
    case MergeDifference::deletedInBackup: return QStringLiteral("Deleted in the backup, still on this device");
    }
    return {};
}

QString rowSummary(const services::MergeRow& row)
{
    QStringList parts;
    if (services::rowIsDeleted(row))
        parts.append(QStringLiteral("Deleted"));
    const auto raw = [&](const char* column) {
        const std::optional<services::SqlValue> value = row.value(QString::fromLatin1(column));
        if (value && std::holds_alternative<QString>(*value))
            return std::get<QString>(*value);
        return services::mergeText(value);
    };
    if (const QString serial = raw("serial_number"); !serial.trimmed().isEmpty())
        parts.append(QStringLiteral("Serial ") + serial);
    for (const char* column : {"disposition_reason", "original_name"}) {
        if (const QString value = raw(column); !value.trimmed().isEmpty())
            parts.append(value);
    }
    return parts.isEmpty() ? QStringLiteral("No extra details") : parts.join(QStringLiteral(" • "));
}

QString pictures(int count)
{
    return formatCount(count, QStringLiteral("missing picture"), QStringLiteral("missing pictures"));
}

QString repairSentence(const services::PhotoRepairResult& result)
{
    if (!result.unplaced.empty()) {
        const QString restored = result.restored < 1 ? QStringLiteral("No missing picture was restored")
                                                     : QStringLiteral("Restored ") + pictures(result.restored);
        return restored + QStringLiteral(", but ") + services::unplacedFilesSentence(result.unplaced);
    }
    return result.restored < 1 ? QStringLiteral("No missing pictures needed restoring.")
                               : QStringLiteral("Restored ") + pictures(result.restored) +
                                     QStringLiteral(" without changing item records.");
}

} // namespace

RestoreChoiceScreen::RestoreChoiceScreen(services::OpenedBackup opened, QWidget* parent)
    : Page(parent), opened_(std::move(opened))
{
    setObjectName(QStringLiteral("restore-choice-screen"));
    column_ = reportOptionsPage(this, QStringLiteral("Use this backup"));
    bottomBar_ = new QFrame;
    bottomBar_->setObjectName(QStringLiteral("restore-actions"));
    auto* centring = new QHBoxLayout(bottomBar_);
    centring->setContentsMargins(24, 8, 24, 12);
    auto* inner = new QWidget;
    inner->setMaximumWidth(optionsColumnWidth);
    centring->addWidget(inner);
    auto* bar = new QVBoxLayout(inner);
    bar->setContentsMargins(0, 0, 0, 0);
    saveMerge_ = filledButton(QStringLiteral("Save merge"));
    saveMerge_->setObjectName(QStringLiteral("save-merge"));
    saveMerge_->setDefault(true);
    bar->addWidget(saveMerge_);
    bar->addWidget(text(QStringLiteral("Replace entire collection removes what is only on this device. A safety copy is "
                                       "saved on this device first. It is not a way to skip the choices above.")));
    replace_ = outlinedButton(QStringLiteral("Replace entire collection"));
    replace_->setObjectName(QStringLiteral("replace-collection"));
    replace_->setStyleSheet(QStringLiteral("color: %1; border-color: %1;").arg(currentTheme().scheme.error.name()));
    bar->addWidget(replace_);
    cancelReplace_ = textButton(QStringLiteral("Cancel"));
    cancelReplace_->setObjectName(QStringLiteral("replace-cancel"));
    cancelReplace_->hide();
    bar->addWidget(cancelReplace_, 0, Qt::AlignRight);
    connect(cancelReplace_, &QPushButton::clicked, this, [this] {
        replaceCancel_.request();
    });
    static_cast<QVBoxLayout*>(layout())->addWidget(bottomBar_);
    column_->addStretch(1);
    connect(saveMerge_, &QPushButton::clicked, this, [this] { runDetached(merge()); });
    connect(replace_, &QPushButton::clicked, this, [this] { runDetached(replace()); });
    redraw();
}

RestoreChoiceScreen::~RestoreChoiceScreen()
{
    QThreadPool::globalInstance()->start(
        [opened = std::move(opened_), plan = std::exchange(plan_, std::nullopt)]() mutable {
            opened = {};
            plan.reset();
            returnFreedMemory();
        });
}

void RestoreChoiceScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        runDetached(load());
    }
}

void RestoreChoiceScreen::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && saveMerge_->isVisible() &&
        saveMerge_->isEnabled()) {
        saveMerge_->click();
        return;
    }
    Page::keyPressEvent(event);
}

QCoro::Task<> RestoreChoiceScreen::load()
{
    QPointer<RestoreChoiceScreen> self(this);
    AppState* app = AppState::of(this);
    try {
        if (!app || !app->db())
            throw StateError("The collection is not open.");
        // The collection's rows are compared with the backup's a slice at a time on the database
        // worker, in one job, so that no write comes between two slices.
        QFuture<services::BackupMergePlan> planning =
            app->db()->run([backup = std::as_const(opened_.tables)](data::Connection& connection) {
                return services::planBackupMergeOn(connection, backup);
            });
        QCoro::Task<services::BackupMergePlan> takingPlan = takenResult(std::move(planning));
        services::BackupMergePlan plan = co_await std::move(takingPlan);
        if (!self)
            co_return;
        QCoro::Task<int> counting = services::countMissingAttachmentsInBackup(app->db(), self->opened_, app->photosDir());
        const int missing = co_await std::move(counting);
        if (!self)
            co_return;
        plan_ = std::move(plan);
        missingPictures_ = missing;
    } catch (...) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self)
            self->error_ = sentenceFor(std::current_exception(), QStringLiteral("The backup could not be compared."));
    }
    if (self)
        self->redraw();
}

void RestoreChoiceScreen::choose(const services::BackupConflict& conflict, MergeChoice choice)
{
    choices_.insert(services::mergeChoiceKey(conflict), choice);
    redraw();
}

void RestoreChoiceScreen::chooseAll(MergeDifference kind, MergeChoice choice)
{
    if (!plan_)
        return;
    for (const services::BackupConflict& conflict : plan_->conflicts) {
        if (conflict.difference == kind)
            choices_.insert(services::mergeChoiceKey(conflict), choice);
    }
    redraw();
}

void RestoreChoiceScreen::setBusy(bool busy)
{
    busy_ = busy;
    redraw();
}

void RestoreChoiceScreen::redraw()
{
    QWidget* focused = focusWidget();
    const QString focusName = focused ? focused->objectName() : QString();
    if (content_) {
        // The old content may hold the button whose click asked for this redraw.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (error_) {
        QLabel* error = text(*error_, TextStyle::bodyLarge);
        error->setObjectName(QStringLiteral("restore-error"));
        column->addWidget(error);
    } else if (!plan_) {
        auto* progress = new QProgressBar;
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        column->addWidget(progress);
    } else {
        addPlan(column);
    }
    column_->insertWidget(0, content_);

    bottomBar_->setVisible(plan_.has_value());
    bool allChosen = true;
    if (plan_) {
        for (const services::BackupConflict& conflict : plan_->conflicts)
            allChosen = allChosen && choices_.contains(services::mergeChoiceKey(conflict));
    }
    saveMerge_->setEnabled(!busy_ && allChosen);
    replace_->setEnabled(!busy_);
    if (!focusName.isEmpty()) {
        if (auto* again = findChild<QWidget*>(focusName); again && again != focused)
            again->setFocus();
    }
}

void RestoreChoiceScreen::addPlan(QVBoxLayout* column)
{
    const services::BackupMergePlan& plan = *plan_;
    if (missingPictures_ > 0) {
        QFrame* repair = card();
        auto* layout = new QVBoxLayout(repair);
        layout->addWidget(text(missingPictures_ == 1
                                   ? QStringLiteral("1 missing picture on this device was found in this backup.")
                                   : QStringLiteral("%1 missing pictures on this device were found in this backup.")
                                         .arg(formatInt(missingPictures_)),
                               TextStyle::titleSmall));
        layout->addWidget(text(QStringLiteral("You can restore just the missing pictures without changing any item "
                                              "records, or run a full merge below.")));
        QPushButton* button = outlinedButton(QStringLiteral("Repair missing photos"));
        button->setObjectName(QStringLiteral("repair-photos"));
        button->setEnabled(!busy_);
        connect(button, &QPushButton::clicked, this, [this] { runDetached(repairPhotos()); });
        layout->addWidget(button, 0, Qt::AlignLeft);
        column->addWidget(repair);
    }
    column->addWidget(text(QStringLiteral("Matching records are not duplicated. Records only on this device stay. Records "
                                          "only in the backup are added. Nothing is deleted or brought back until you "
                                          "save a choice.")));
    QLabel* counts = text(QStringLiteral("Only on this device: %1. These stay if you merge.\n"
                                         "Only in the backup: %2. These are added if you merge.\n"
                                         "Already the same: %3. These are not listed again and are not duplicated.\n"
                                         "Need a choice: %4.")
                              .arg(formatInt(plan.onlyHereCount), formatInt(plan.onlyInBackupCount),
                                   formatInt(plan.sameCount), formatInt(qint64(plan.conflicts.size()))));
    counts->setObjectName(QStringLiteral("merge-counts"));
    column->addWidget(counts);
    const auto hasKind = [&](MergeDifference kind) {
        return std::any_of(plan.conflicts.begin(), plan.conflicts.end(),
                           [kind](const services::BackupConflict& c) { return c.difference == kind; });
    };
    if (hasKind(MergeDifference::deletedHere))
        column->addWidget(text(QStringLiteral("Some records were deleted on this device and are still in the backup. "
                                              "Deletion did stick. They stay deleted unless you choose the backup for "
                                              "them.")));
    addSideList(column, QStringLiteral("Only on this device"), plan.onlyHere);
    addSideList(column, QStringLiteral("Only in the backup"), plan.onlyInBackup);
    for (const MergeDifference kind :
         {MergeDifference::details, MergeDifference::deletedHere, MergeDifference::deletedInBackup}) {
        if (!hasKind(kind))
            continue;
        column->addWidget(text(kindHeading(kind), TextStyle::titleMedium));
        if (kind != MergeDifference::details) {
            auto* buttons = new QHBoxLayout;
            QPushButton* keep = textButton(QStringLiteral("Keep this device for all"));
            keep->setObjectName(QStringLiteral("keep-all-") + kindName(kind));
            QPushButton* use = textButton(QStringLiteral("Use the backup for all"));
            use->setObjectName(QStringLiteral("use-all-") + kindName(kind));
            for (QPushButton* button : {keep, use})
                button->setEnabled(!busy_);
            connect(keep, &QPushButton::clicked, this, [this, kind] { chooseAll(kind, MergeChoice::local); });
            connect(use, &QPushButton::clicked, this, [this, kind] { chooseAll(kind, MergeChoice::incoming); });
            buttons->addWidget(keep);
            buttons->addWidget(use);
            buttons->addStretch(1);
            column->addLayout(buttons);
        }
        for (std::size_t i = 0; i < plan.conflicts.size(); ++i) {
            if (plan.conflicts[i].difference == kind)
                addConflictCard(column, plan.conflicts[i], int(i));
        }
    }
}

void RestoreChoiceScreen::addSideList(QVBoxLayout* column, const QString& title,
                                      const std::vector<services::BackupSideRecord>& records)
{
    if (records.empty())
        return;
    const bool open = openLists_.contains(title);
    auto* toggle = new QToolButton;
    toggle->setObjectName(title == QLatin1String("Only on this device") ? QStringLiteral("list-only-here")
                                                                        : QStringLiteral("list-only-in-backup"));
    toggle->setText(QStringLiteral("%1 (%2)").arg(title, formatInt(qint64(records.size()))));
    toggle->setCheckable(true);
    toggle->setChecked(open);
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(toggle, &QToolButton::clicked, this, [this, title](bool nowOpen) {
        if (nowOpen)
            openLists_.insert(title);
        else
            openLists_.remove(title);
        redraw();
    });
    column->addWidget(toggle, 0, Qt::AlignLeft);
    if (!open)
        return;
    for (const services::BackupSideRecord& record : records) {
        QLabel* line = text(record.label + u'\n' + rowSummary(record.row), TextStyle::bodySmall);
        line->setContentsMargins(24, 0, 0, 0);
        column->addWidget(line);
    }
}

void RestoreChoiceScreen::addConflictCard(QVBoxLayout* column, const services::BackupConflict& conflict, int index)
{
    QFrame* frame = card();
    frame->setObjectName(QStringLiteral("conflict-%1").arg(index));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(text(conflict.label, TextStyle::titleSmall));
    const auto shown = [](const QString& value) { return value.isEmpty() ? QStringLiteral("—") : value; };
    for (const services::FieldDifference& line : services::backupFieldDiffs(conflict)) {
        QLabel* diff = text(line.label + QStringLiteral("\nThis device: ") + shown(line.here) +
                            QStringLiteral("\nBackup: ") + shown(line.inBackup));
        diff->setObjectName(QStringLiteral("difference"));
        layout->addWidget(diff);
    }
    auto* choices = new QHBoxLayout;
    auto* keep = new QRadioButton(QStringLiteral("Keep this device"));
    keep->setObjectName(QStringLiteral("keep-local-%1").arg(index));
    auto* use = new QRadioButton(QStringLiteral("Use the backup"));
    use->setObjectName(QStringLiteral("use-backup-%1").arg(index));
    auto* group = new QButtonGroup(frame);
    group->addButton(keep);
    group->addButton(use);
    const auto chosen = choices_.constFind(services::mergeChoiceKey(conflict));
    if (chosen != choices_.constEnd())
        (*chosen == MergeChoice::local ? keep : use)->setChecked(true);
    for (QRadioButton* radio : {keep, use})
        radio->setEnabled(!busy_);
    const services::BackupConflict* target = &conflict;
    connect(keep, &QRadioButton::clicked, this, [this, target] { choose(*target, MergeChoice::local); });
    connect(use, &QRadioButton::clicked, this, [this, target] { choose(*target, MergeChoice::incoming); });
    choices->addWidget(keep);
    choices->addWidget(use);
    choices->addStretch(1);
    layout->addLayout(choices);
    column->addWidget(frame);
}

void RestoreChoiceScreen::close(bool done)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->pop(done);
}

void RestoreChoiceScreen::closeSaying(const QString& message)
{
    // Closing a page clears the messages shown over it: the message follows the close.
    const QPointer<SnackHost> messenger = messengerOf(this);
    close(true);
    showSnackOn(messenger, message);
}

QCoro::Task<> RestoreChoiceScreen::merge()
{
    if (!plan_ || busy_)
        co_return;
    QPointer<RestoreChoiceScreen> self(this);
    AppState* app = AppState::of(this);
    setBusy(true);
    try {
        QCoro::Task<services::MergeOutcome> merging = services::applyBackupMerge(
            choices_, app->db(), app->photosDir(), *plan_, opened_.stagingPath);
        const services::MergeOutcome outcome = co_await std::move(merging);
        app->clearImageCache();
        if (self) {
            self->closeSaying(outcome.unplaced.empty()
                                  ? QStringLiteral("Merge saved")
                                  : QStringLiteral("The merge was saved, but ") +
                                        services::unplacedFilesSentence(outcome.unplaced));
        }
    } catch (...) {
        if (self)
            self->setBusy(false);
        const QString sentence =
            sentenceFor(std::current_exception(), QStringLiteral("The merge was not saved. Nothing was changed."));
        reportActionFailure(self, std::current_exception(), sentence);
    }
}

QCoro::Task<> RestoreChoiceScreen::replace()
{
    if (!plan_ || busy_)
        co_return;
    QPointer<RestoreChoiceScreen> self(this);
    AppState* app = AppState::of(this);
    const QString date = opened_.createdAt ? formatDate(*opened_.createdAt) : QStringLiteral("an unknown date");
    QCoro::Task<bool> asking = askQuestion(
        this, QStringLiteral("Replace entire collection?"),
        QStringLiteral("This deletes the collection on this device and puts the backup from ") + date +
            QStringLiteral(" in its place. Items that exist only here will be gone from the app.\n\nA safety copy is "
                           "saved on this device first. You can put that copy back from Backup if this was a "
                           "mistake.\n\nThis is not a merge."),
        QStringLiteral("Cancel"), QStringLiteral("Replace entire collection"), QuestionTone::destructive);
    if (!co_await std::move(asking) || !self)
        co_return;
    setBusy(true);
    replaceCancel_ = CancelToken();
    cancelReplace_->show();
    const auto copyWritten = [self] {
        if (self)
            self->cancelReplace_->hide();
    };
    try {
        QCoro::Task<> replacing = app->replaceEntireCollection(opened_, replaceCancel_, copyWritten);
        co_await std::move(replacing);
        if (self) {
            self->closeSaying(QStringLiteral("Collection replaced. A safety copy is on this device."));
        }
    } catch (const Cancelled&) {
        if (self) {
            self->cancelReplace_->hide();
            self->setBusy(false);
        }
    } catch (...) {
        if (self) {
            self->cancelReplace_->hide();
            self->setBusy(false);
        }
        const QString sentence =
            sentenceFor(std::current_exception(), QStringLiteral("Replace failed. Your existing data was not changed."));
        reportActionFailure(self, std::current_exception(), sentence);
    }
}

QCoro::Task<> RestoreChoiceScreen::repairPhotos()
{
    if (busy_)
        co_return;
    QPointer<RestoreChoiceScreen> self(this);
    AppState* app = AppState::of(this);
    setBusy(true);
    try {
        QCoro::Task<services::PhotoRepairResult> repairing = app->repairMissingPhotos(opened_);
        const services::PhotoRepairResult result = co_await std::move(repairing);
        if (self) {
            self->closeSaying(repairSentence(result));
        }
    } catch (...) {
        if (self)
            self->setBusy(false);
        const QString sentence =
            sentenceFor(std::current_exception(), QStringLiteral("Could not restore the missing pictures."));
        reportActionFailure(self, std::current_exception(), sentence);
    }
}

} // namespace ui

#include "moc_restore_choice_screen.cpp"
