/*
 * Runs the page where the user settles how an opened backup and the collection on this device
 * differ, then merges, replaces or repairs pictures. The first show starts load(), which plans the
 * merge, makes the rows on a worker and fills the page through showPlan(). Answers gather in
 * chosen_, one place per conflict in plan order, with chosenCount_ counting those given;
 * showChoices() brings buttons and cards in line with them. The three actions are coroutines that
 * raise busy_ to keep one another out and test a QPointer after waiting, as the page may be gone.
 * Success closes the page; failure hands it back.
 */
#include "app/ui/screens/backup/restore_choice_screen.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/services/backup/backup_apply.h"
#include "app/ui/action_failure.h"
#include "app/ui/format.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/backup/conflict_cards.h"
#include "app/ui/screens/backup/restore_choice_rows.h"
#include "app/ui/screens/backup/side_rows_model.h"
#include "app/ui/screens/reports/report_screen_parts.h"
#include "app/ui/widgets/flow_layout.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/util/errors.h"
#include "app/util/freed_memory.h"
#include "app/util/run_on_worker.h"
#include "app/util/taken_result.h"
#include "app/util/user_error.h"
#include "app/util/value_format.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

using services::MergeChoice;
using services::MergeDifference;

namespace {

// The text is set as plain because Qt would otherwise guess at rich text, and an error sentence or
// a date could be read as markup. The label has no parent until a layout takes it.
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

// The ending of object names, as in "conflicts-deleted-here" or "keep-all-deleted-here"; changing
// a word here renames those widgets.
QString kindName(MergeDifference kind)
{
    switch (kind) {
    case MergeDifference::details: return QStringLiteral("details");
    case MergeDifference::deletedHere: return QStringLiteral("deleted-here");
    case MergeDifference::deletedInBackup: return QStringLiteral("deleted-in-backup");
    }
    // Reached only by a value outside the enum. Without a default case, the compiler can warn when
    // a new kind is not handled above.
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

// The order in which the groups stand on the page. A kind missing here would get no group, and its
// conflicts could not be answered, which keeps "Save merge" disabled.
constexpr MergeDifference kinds[] = {MergeDifference::details, MergeDifference::deletedHere,
                                     MergeDifference::deletedInBackup};

// The choices by choice key, as the merge takes them.
services::MergeChoices choicesByKey(const services::BackupMergePlan& plan,
                                    const std::vector<std::optional<MergeChoice>>& chosen)
{
    services::MergeChoices choices;
    choices.reserve(qsizetype(chosen.size()));
    // A conflict without an answer is left out: of three conflicts with the first and last
    // answered, two entries are made.
    for (std::size_t at = 0; at < plan.conflicts.size() && at < chosen.size(); ++at) {
        if (chosen[at])
            choices.insert(services::mergeChoiceKey(plan.conflicts[at]), *chosen[at]);
    }
    return choices;
}

// A range from 0 to 0 makes Qt show a bar that moves without a percentage, for work whose length
// is not known yet.
QProgressBar* runningBar()
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

// After a merge or a replace every screen that shows the collection reads it again, letting go of
// what it read before: at 30,000 items for about a second after the action ends. The memory the
// action and those readings freed goes back to the system once, after them; given back as the
// action ends, it would be taken again by the readings, page by page, and kept.
constexpr int collectionReadAgainMs = 2000;

// The timer hangs on the application, not the page, since a successful action closes the page well
// before the two seconds are over. The memory is returned on a pool thread, which keeps the UI
// thread free.
void giveBackOnceReadAgain()
{
    QTimer::singleShot(collectionReadAgainMs, qApp, [] { QThreadPool::globalInstance()->start(&returnFreedMemory); });
}

QString pictures(int count)
{
    return formatCount(count, QStringLiteral("missing picture"), QStringLiteral("missing pictures"));
}

// Files that could not be placed come first, as they must be told even when others were restored:
// 2 restored and some unplaced begins "Restored 2 missing pictures, but". Nothing restored and
// nothing unplaced means nothing was needed.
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

// Builds the frame of the page only: a running bar in the column and the hidden bar of actions
// below it. The buttons and the job line exist from here on, so showChoices() and showJob() use
// them without testing for null.
RestoreChoiceScreen::RestoreChoiceScreen(services::OpenedBackup opened, QWidget* parent)
    : Page(parent), opened_(std::move(opened))
{
    setObjectName(QStringLiteral("restore-choice-screen"));
    column_ = reportOptionsPage(this, QStringLiteral("Use this backup"));
    loading_ = runningBar();
    column_->addWidget(loading_);
    // The stretch keeps what is above it at the top. The error or the plan's content is later
    // inserted at place 0, ahead of both the running bar and this stretch.
    column_->addStretch(1);

    bottomBar_ = new QFrame;
    bottomBar_->setObjectName(QStringLiteral("restore-actions"));
    auto* centring = new QHBoxLayout(bottomBar_);
    centring->setContentsMargins(24, 8, 24, 12);
    // The inner widget has a greatest width, so in a wide window the actions stay as narrow as the
    // options column instead of spreading across.
    auto* inner = new QWidget;
    inner->setMaximumWidth(optionsColumnWidth);
    centring->addWidget(inner);
    auto* bar = new QVBoxLayout(inner);
    bar->setContentsMargins(0, 0, 0, 0);
    jobText_ = text(QString());
    jobText_->setObjectName(QStringLiteral("restore-progress-text"));
    bar->addWidget(jobText_);
    jobBar_ = runningBar();
    jobBar_->setObjectName(QStringLiteral("restore-progress"));
    bar->addWidget(jobBar_);
    // Hides the line and the bar together. It has to come after both are made, as it sets both.
    showJob(std::nullopt);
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
    // This only asks for a stop; replace() puts the page back once its wait ends in Cancelled. The
    // token is read at the click, so the request goes to the one made for the current run.
    connect(cancelReplace_, &QPushButton::clicked, this, [this] { replaceCancel_.request(); });
    // The bar goes into the page's own layout, outside column_. The cast is not checked at run
    // time: it relies on Page having a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(bottomBar_);
    bottomBar_->hide();
    connect(saveMerge_, &QPushButton::clicked, this, [this] { runDetached(merge()); });
    connect(replace_, &QPushButton::clicked, this, [this] { runDetached(replace()); });
}

// The order matters: the models are children of the page and are destroyed only after this body,
// so they must let go of their rows before rows_ is moved away. A kind without cards has no model.
// Plan and rows are held by shared pointer, so a worker still using the plan keeps it alive.
RestoreChoiceScreen::~RestoreChoiceScreen()
{
    // The views' rows point into the page's rows, which go on the worker.
    for (Group& group : groups_) {
        if (group.model)
            group.model->replaceRows({});
    }
    for (SideRowsModel* model : sideModels_)
        model->replaceRows({});
    data::freeWhereMade(std::tuple(std::move(opened_), std::move(plan_), std::move(rows_)), data::MadeOn::pool(),
                        data::HeldSize::large);
}

void RestoreChoiceScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // A page can be shown more than once, for instance after being hidden; the flag keeps the
    // comparison to a single run.
    if (!loadStarted_) {
        loadStarted_ = true;
        runDetached(load());
    }
}

void RestoreChoiceScreen::keyPressEvent(QKeyEvent* event)
{
    // Enter comes here only when the focused widget has not used it. It saves the merge once the
    // button is enabled, that is with each conflict answered and no action running; otherwise the
    // key goes on to Page.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && saveMerge_->isVisible() &&
        saveMerge_->isEnabled()) {
        saveMerge_->click();
        return;
    }
    Page::keyPressEvent(event);
}

QCoro::Task<bool> RestoreChoiceScreen::mayLeave()
{
    // A merge or replace under way finishes on this page: the backup's files, which the page's
    // close removes, are still read. Escape stops what can be stopped.
    if (!busy_)
        co_return true;
    // "Cancel" is visible only while the safety copy is being written. Once the replacing itself
    // begins, copyWritten has hidden it and a wish to leave changes nothing.
    if (cancelReplace_->isVisible())
        cancelReplace_->click();
    // The answer is no even after a cancel was asked for: the page is free only when replace() has
    // ended and lowered busy_.
    co_return false;
}

// Fills the page in three waits: the plan, the rows, then the count of missing pictures. busy_ is
// not raised here, so the page may be left halfway; that is why self is tested after each wait
// before a member is touched.
QCoro::Task<> RestoreChoiceScreen::load()
{
    QPointer<RestoreChoiceScreen> self(this);
    AppState* app = AppState::of(this);
    try {
        if (!app || !app->db())
            throw StateError("The collection is not open.");
        const data::SharedDatabase database = app->db();
        // The collection's rows are compared with the backup's a slice at a time on the database
        // worker, in one job, so that no write comes between two slices.
        QFuture<services::BackupMergePlan> planning =
            database->run([backup = std::as_const(opened_.tables)](data::Connection& connection) {
                // The backup's tables are captured by the job itself, so it does not reach into
                // the page while it runs.
                return services::planBackupMergeOn(connection, backup);
            });
        QCoro::Task<services::BackupMergePlan> takingPlan = takenResult(std::move(planning));
        // The plan is shared and constant: the worker that makes the rows holds it too, and later
        // the merge, whatever becomes of the page.
        auto plan = std::make_shared<const services::BackupMergePlan>(co_await std::move(takingPlan));
        if (!self)
            co_return;
        QFuture<RestoreChoiceRows> making =
            runOnWorker([plan, database] { return RestoreChoiceRows::of(*plan, *database); });
        QCoro::Task<RestoreChoiceRows> takingRows = takenResult(std::move(making));
        auto rows = std::make_shared<const RestoreChoiceRows>(co_await std::move(takingRows));
        if (!self)
            co_return;
        QCoro::Task<int> counting = services::countMissingAttachmentsInBackup(database, self->opened_, app->photosDir());
        const int missing = co_await std::move(counting);
        if (!self)
            co_return;
        // The members are set only after the last wait, all in one go. A plan_ that is set
        // therefore means that the rows and the count are there as well, which the test at the end
        // relies on.
        self->plan_ = std::move(plan);
        self->rows_ = std::move(rows);
        self->missingPictures_ = missing;
        // One empty place for each conflict, so a conflict's place in the plan is also its index
        // in chosen_.
        self->chosen_.assign(self->plan_->conflicts.size(), std::nullopt);
    } catch (...) {
        // The failure is logged even when the page has gone; only the sentence for the user needs
        // the page.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        if (self)
            self->error_ = sentenceFor(std::current_exception(), QStringLiteral("The backup could not be compared."));
    }
    if (!self)
        co_return;
    if (self->plan_)
        self->showPlan();
    else
        self->showError();
}

// The bar of actions stays hidden, so without a plan neither a merge nor a replace is offered.
void RestoreChoiceScreen::showError()
{
    loading_->hide();
    QLabel* error = text(error_.value_or(QString()), TextStyle::bodyLarge);
    error->setObjectName(QStringLiteral("restore-error"));
    column_->insertWidget(0, error);
}

// Called once, when load() has set the plan and the rows. It builds the content from top to bottom
// and only then shows the actions and calls showChoices(), which needs the groups to be in place.
void RestoreChoiceScreen::showPlan()
{
    const services::BackupMergePlan& plan = *plan_;
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (missingPictures_ > 0)
        addRepairCard(column);
    column->addWidget(text(QStringLiteral("Matching records are not duplicated. Records only on this device stay. Records "
                                          "only in the backup are added. Nothing is deleted or brought back until you "
                                          "save a choice.")));
    // The first three counts are the plan's own. The last is the number of conflicts, and so the
    // number of answers needed before the merge can be saved.
    QLabel* counts = text(QStringLiteral("Only on this device: %1. These stay if you merge.\n"
                                         "Only in the backup: %2. These are added if you merge.\n"
                                         "Already the same: %3. These are not listed again and are not duplicated.\n"
                                         "Need a choice: %4.")
                              .arg(formatInt(plan.onlyHereCount), formatInt(plan.onlyInBackupCount),
                                   formatInt(plan.sameCount), formatInt(qint64(plan.conflicts.size()))));
    counts->setObjectName(QStringLiteral("merge-counts"));
    column->addWidget(counts);
    if (!rows_->cards[std::size_t(MergeDifference::deletedHere)].empty())
        column->addWidget(text(QStringLiteral("Some records were deleted on this device and are still in the backup. "
                                              "Deletion did stick. They stay deleted unless you choose the backup for "
                                              "them.")));
    addSideList(column, QStringLiteral("Only on this device"), QStringLiteral("list-only-here"), rows_->onlyHere);
    addSideList(column, QStringLiteral("Only in the backup"), QStringLiteral("list-only-in-backup"), rows_->onlyInBackup);
    for (const MergeDifference kind : kinds)
        addGroup(column, kind);
    loading_->hide();
    column_->insertWidget(0, content_);
    bottomBar_->show();
    showChoices();

    // The keyboard starts on the first card, else on "Save merge".
    QWidget* start = saveMerge_;
    // Groups stand in groups_ by kind, and one without cards has no view, so this finds the first
    // group on the page and makes its first card current.
    for (const Group& group : groups_) {
        if (group.cards) {
            group.cards->setCurrentIndex(group.model->index(0));
            start = group.cards;
            break;
        }
    }
    // As the focus proxy, the starting widget also receives the focus whenever the page itself is
    // given it later.
    setFocusProxy(start);
    QWidget* focus = QApplication::focusWidget();
    // Focus is taken only from nothing, from the page or from something inside it. Loading takes
    // time, and a field elsewhere that the user has moved to meanwhile keeps the keyboard.
    if (!focus || focus == this || isAncestorOf(focus))
        start->setFocus(Qt::OtherFocusReason);
}

// Added only when pictures are missing. Otherwise repair_ is never made, which is why
// showChoices() tests it.
void RestoreChoiceScreen::addRepairCard(QVBoxLayout* column)
{
    QFrame* repair = card();
    auto* layout = new QVBoxLayout(repair);
    layout->addWidget(text(missingPictures_ == 1
                               ? QStringLiteral("1 missing picture on this device was found in this backup.")
                               : QStringLiteral("%1 missing pictures on this device were found in this backup.")
                                     .arg(formatInt(missingPictures_)),
                           TextStyle::titleSmall));
    layout->addWidget(text(QStringLiteral("You can restore just the missing pictures without changing any item "
                                          "records, or run a full merge below.")));
    repair_ = outlinedButton(QStringLiteral("Repair missing photos"));
    repair_->setObjectName(QStringLiteral("repair-photos"));
    connect(repair_, &QPushButton::clicked, this, [this] { runDetached(repairPhotos()); });
    layout->addWidget(repair_, 0, Qt::AlignLeft);
    column->addWidget(repair);
}

// Adds a closed list with a button that opens it, or nothing when there are no rows. The rows are
// kept by reference in the button's handler, so they must live in rows_, which stays unchanged
// until the page is destroyed.
void RestoreChoiceScreen::addSideList(QVBoxLayout* column, const QString& title, const QString& name,
                                      const std::vector<SideRow>& rows)
{
    if (rows.empty())
        return;
    auto* toggle = new QToolButton;
    toggle->setObjectName(name);
    toggle->setText(QStringLiteral("%1 (%2)").arg(title, formatInt(qint64(rows.size()))));
    toggle->setCheckable(true);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    auto* model = new SideRowsModel(this);
    auto* list = new RowsView;
    list->setObjectName(name + QStringLiteral("-rows"));
    auto* delegate = new TileDelegate(list);
    delegate->setRoomForSubtitle(true);
    list->setItemDelegate(delegate);
    // Every row is as high as the others, so the list lays out thousands without measuring them.
    list->setUniformItemSizes(true);
    list->setModel(model);
    list->fitToRows();
    list->setContentsMargins(RowMetrics::indent, 0, 0, 0);
    list->hide();
    column->addWidget(list);
    sideModels_.push_back(model);
    connect(toggle, &QToolButton::toggled, this, [toggle, model, list, &rows](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // The model is filled at the first opening, so a list that stays closed costs no rows.
        // Closing only hides the view; opening it again finds the rows still there.
        if (open && model->rowCount() == 0)
            model->showRows(rows);
        list->setVisible(open);
    });
}

// For a kind without cards nothing is built and its entry in groups_ keeps no widgets, so code
// that walks the groups tests for null.
void RestoreChoiceScreen::addGroup(QVBoxLayout* column, MergeDifference kind)
{
    const std::vector<ConflictCard>& cards = rows_->cards[std::size_t(kind)];
    if (cards.empty())
        return;
    Group& group = groups_[std::size_t(kind)];
    group.box = new QWidget;
    auto* layout = new QVBoxLayout(group.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text(kindHeading(kind), TextStyle::titleMedium));
    // Only the two kinds about deletion can be answered all at once. Where details differ, each
    // card is answered by itself and the two buttons are never made.
    if (kind != MergeDifference::details) {
        // Side by side where they fit, one under the other in a narrow window.
        auto* buttonsBox = new QWidget;
        auto* buttons = new FlowLayout(buttonsBox);
        group.keepAll = textButton(QStringLiteral("Keep this device for all"));
        group.keepAll->setObjectName(QStringLiteral("keep-all-") + kindName(kind));
        group.useAll = textButton(QStringLiteral("Use the backup for all"));
        group.useAll->setObjectName(QStringLiteral("use-all-") + kindName(kind));
        connect(group.keepAll, &QPushButton::clicked, this, [this, kind] { chooseAll(kind, MergeChoice::local); });
        connect(group.useAll, &QPushButton::clicked, this, [this, kind] { chooseAll(kind, MergeChoice::incoming); });
        buttons->addWidget(group.keepAll);
        buttons->addWidget(group.useAll);
        layout->addWidget(buttonsBox);
    }
    group.model = new ConflictCardsModel(this);
    group.model->showCards(cards);
    group.cards = new RowsView;
    group.cards->setObjectName(QStringLiteral("conflicts-") + kindName(kind));
    group.cards->setItemDelegate(new ConflictCardDelegate(group.model, group.cards));
    group.cards->setModel(group.model);
    group.cards->fitToRows();
    // The view asks makeChoice for a row's widget, and the answer is kept by the page, not in the
    // widget.
    group.cards->setRowWidgets([this, kind](const QModelIndex& index) { return makeChoice(kind, index); });
    // Enter on a card takes the keyboard to its choice.
    connect(group.cards, &RowsView::rowChosen, group.cards, [view = group.cards](const QModelIndex& index) {
        if (auto* choice = qobject_cast<ConflictChoice*>(view->rowWidget(index.row())))
            choice->takeFocus();
    });
    layout->addWidget(group.cards);
    column->addWidget(group.box);
}

// Makes the answer widget of one card. It takes its state from chosen_ and busy_, so a widget made
// after an answer was given, or during an action, starts out right.
QWidget* RestoreChoiceScreen::makeChoice(MergeDifference kind, const QModelIndex& index)
{
    const ConflictCard* card = groups_[std::size_t(kind)].model->cardAt(index.row());
    if (!card)
        return nullptr;
    auto* choice = new ConflictChoice(card->conflict);
    // The index is the card's place in the plan, not its row: the first row of a later group may
    // well be conflict 7.
    choice->showChoice(chosen_[std::size_t(card->conflict)]);
    choice->setEnabled(!busy_);
    connect(choice, &ConflictChoice::chosen, this, &RestoreChoiceScreen::choose);
    return choice;
}

// Without a plan there are no keys to make, so the result is empty.
services::MergeChoices RestoreChoiceScreen::choices() const
{
    return plan_ ? choicesByKey(*plan_, chosen_) : services::MergeChoices();
}

void RestoreChoiceScreen::choose(int conflict, MergeChoice choice)
{
    // While an action runs the answers stay fixed, as a merge has already taken its copy of them.
    // A number outside the plan is ignored.
    if (busy_ || conflict < 0 || std::size_t(conflict) >= chosen_.size())
        return;
    std::optional<MergeChoice>& chosen = chosen_[std::size_t(conflict)];
    // Only a first answer is counted. Going from this device to the backup changes the answer and
    // leaves the count, which must equal the number of filled places.
    if (!chosen)
        ++chosenCount_;
    chosen = choice;
    showChoices();
}

// Gives one answer to all conflicts of a kind, replacing those already given one by one. With
// three of the kind and one answered before, the count rises by two.
void RestoreChoiceScreen::chooseAll(MergeDifference kind, MergeChoice choice)
{
    if (!plan_ || busy_)
        return;
    for (std::size_t at = 0; at < plan_->conflicts.size(); ++at) {
        if (plan_->conflicts[at].difference != kind)
            continue;
        if (!chosen_[at])
            ++chosenCount_;
        chosen_[at] = choice;
    }
    showChoices();
}

// Sets the widgets from chosen_, chosenCount_ and busy_; whatever changes one of these must call
// it afterwards. Answers are shown only on choice widgets that exist now, as makeChoice sees to
// later ones.
void RestoreChoiceScreen::showChoices()
{
    for (const Group& group : groups_) {
        if (!group.cards)
            continue;
        for (auto* choice : group.cards->findChildren<ConflictChoice*>()) {
            choice->showChoice(chosen_[std::size_t(choice->conflict())]);
            choice->setEnabled(!busy_);
        }
        for (QPushButton* button : {group.keepAll, group.useAll}) {
            if (button)
                button->setEnabled(!busy_);
        }
    }
    // Saving needs an answer for each conflict; with no conflicts 0 equals 0 and it is open at
    // once. Replacing takes no account of the answers, so a plan is enough.
    saveMerge_->setEnabled(plan_ && !busy_ && std::size_t(chosenCount_) == chosen_.size());
    replace_->setEnabled(plan_ && !busy_);
    if (repair_)
        repair_->setEnabled(!busy_);
}

// The flag is changed only here, together with the widgets, so the buttons cannot stay enabled
// while an action runs.
void RestoreChoiceScreen::setBusy(bool busy)
{
    busy_ = busy;
    showChoices();
}

// Shows the running job's line, or hides line and bar when given none. The range goes back to 0 to
// 0 with each line, so a new step does not start with the progress of the one before.
void RestoreChoiceScreen::showJob(const std::optional<QString>& line)
{
    jobText_->setVisible(line.has_value());
    jobBar_->setVisible(line.has_value());
    jobText_->setText(line.value_or(QString()));
    jobBar_->setRange(0, 0);
}

// The relay holds the bar weakly and not the page, so it may outlive both. Progress without a
// known fraction, or for a hidden bar, is dropped and the bar keeps moving as before.
ProgressRelay RestoreChoiceScreen::jobRelay()
{
    QPointer<QProgressBar> bar(jobBar_);
    return [bar](const JobProgress& progress) {
        const std::optional<double> fraction = progress.fraction();
        if (!bar || !bar->isVisible() || !fraction)
            return;
        // Steps of a thousandth: a fraction of 0.5 sets 500. Setting the range turns the moving
        // bar into a measured one.
        bar->setRange(0, 1000);
        bar->setValue(int(*fraction * 1000));
    };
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

// Saves the answers into the collection. The button is enabled only with each conflict answered,
// so the map of choices is complete when it is made here.
QCoro::Task<> RestoreChoiceScreen::merge()
{
    if (!plan_ || busy_)
        co_return;
    QPointer<RestoreChoiceScreen> self(this);
    // Fetched before the first wait, since it cannot be looked up through a page that has gone.
    AppState* app = AppState::of(this);
    setBusy(true);
    showJob(QStringLiteral("Saving the merge…"));
    // Runs on each way out from here: saved, failed or page gone. It stands after the early
    // return, so a call that is turned away schedules nothing.
    const auto giveBack = qScopeGuard(giveBackOnceReadAgain);
    try {
        // The choices are keyed for the merge on a worker: one key per conflict.
        QFuture<services::MergeChoices> keying =
            runOnWorker([plan = plan_, chosen = chosen_] { return choicesByKey(*plan, chosen); });
        QCoro::Task<services::MergeChoices> takingChoices = takenResult(std::move(keying));
        services::MergeChoices choices = co_await std::move(takingChoices);
        if (!self)
            co_return;
        QCoro::Task<services::MergeOutcome> merging = services::applyBackupMerge(
            std::move(choices), app->db(), app->photosDir(), self->plan_, self->opened_.stagingPath, self->jobRelay());
        const services::MergeOutcome outcome = co_await std::move(merging);
        // Done before the page is tested: the merge is saved whether or not the page is there, and
        // cached images may no longer match the files.
        app->clearImageCache();
        if (self) {
            // Files that could not be placed do not undo the merge; the page closes as done and
            // the message names them.
            self->closeSaying(outcome.unplaced.empty()
                                  ? QStringLiteral("Merge saved")
                                  : QStringLiteral("The merge was saved, but ") +
                                        services::unplacedFilesSentence(outcome.unplaced));
        }
    } catch (...) {
        // The answers are kept, so the user can try again from the same state.
        if (self) {
            self->showJob(std::nullopt);
            self->setBusy(false);
        }
        const QString sentence =
            sentenceFor(std::current_exception(), QStringLiteral("The merge was not saved. Nothing was changed."));
        reportActionFailure(self, std::current_exception(), sentence);
    }
}

// Puts the backup in the place of the whole collection, after a question. It runs in two steps,
// the safety copy and the replacing, and can be cancelled only in the first.
QCoro::Task<> RestoreChoiceScreen::replace()
{
    if (!plan_ || busy_)
        co_return;
    QPointer<RestoreChoiceScreen> self(this);
    AppState* app = AppState::of(this);
    // A backup that does not tell when it was made is still offered, with words in place of the
    // date.
    const QString date = opened_.createdAt ? formatDate(*opened_.createdAt) : QStringLiteral("an unknown date");
    QCoro::Task<bool> asking = askQuestion(
        this, QStringLiteral("Replace entire collection?"),
        QStringLiteral("This deletes the collection on this device and puts the backup from ") + date +
            QStringLiteral(" in its place. Items that exist only here will be gone from the app.\n\nA safety copy is "
                           "saved on this device first. You can put that copy back from Backup if this was a "
                           "mistake.\n\nThis is not a merge."),
        QStringLiteral("Cancel"), QStringLiteral("Replace entire collection"), QuestionTone::destructive);
    // The answer is awaited first and self tested after it, as the page may go while the question
    // is open. Nothing has been changed up to here, so a no needs no tidying.
    if (!co_await std::move(asking) || !self)
        co_return;
    self->setBusy(true);
    const auto giveBack = qScopeGuard(giveBackOnceReadAgain);
    // A new token for each run: one cancelled in an earlier attempt would stop this one as well.
    self->replaceCancel_ = CancelToken();
    self->cancelReplace_->show();
    self->showJob(QStringLiteral("Saving a safety copy…"));
    // Called when the safety copy is written. Hiding "Cancel" ends the time in which the job can
    // be stopped, for the button and for mayLeave() alike, as both depend on it being visible.
    const auto copyWritten = [self] {
        if (!self)
            return;
        self->cancelReplace_->hide();
        self->showJob(QStringLiteral("Replacing the collection…"));
    };
    try {
        QCoro::Task<> replacing =
            app->replaceEntireCollection(self->opened_, self->replaceCancel_, copyWritten, self->jobRelay());
        co_await std::move(replacing);
        if (self) {
            self->closeSaying(QStringLiteral("Collection replaced. A safety copy is on this device."));
        }
    } catch (const Cancelled&) {
        // A stop the user asked for is no failure, so the page is put back without a message. This
        // handler must stand before the general one, which would otherwise report it.
        if (self) {
            self->cancelReplace_->hide();
            self->showJob(std::nullopt);
            self->setBusy(false);
        }
    } catch (...) {
        if (self) {
            self->cancelReplace_->hide();
            self->showJob(std::nullopt);
            self->setBusy(false);
        }
        // The fallback sentence, for an error that brings no sentence of its own.
        const QString sentence =
            sentenceFor(std::current_exception(), QStringLiteral("Replace failed. Your existing data was not changed."));
        reportActionFailure(self, std::current_exception(), sentence);
    }
}

// Restores missing picture files only. It needs no answers and no test of the plan, as its button
// is made only once the plan is shown; busy_ keeps the merge and the replace out meanwhile.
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
            // The page closes even when nothing needed restoring, and the sentence tells which it
            // was.
            self->closeSaying(repairSentence(result));
        }
    } catch (...) {
        // Only busy_ has to be lowered, since this action shows no job line and no "Cancel".
        if (self)
            self->setBusy(false);
        const QString sentence =
            sentenceFor(std::current_exception(), QStringLiteral("Could not restore the missing pictures."));
        reportActionFailure(self, std::current_exception(), sentence);
    }
}

} // namespace ui

#include "moc_restore_choice_screen.cpp"
