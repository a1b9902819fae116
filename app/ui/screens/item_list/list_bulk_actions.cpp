#include "app/ui/screens/item_list/list_bulk_actions.h"

#include "app/app_state.h"
#include "app/data/free_where_made.h"
#include "app/diagnostics.h"
#include "app/models/record_helpers.h"
#include "app/ui/action_failure.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "app/ui/screens/item_list/list_bulk_progress.h"
#include "app/ui/screens/item_list/list_selection.h"
#include "app/ui/unlocked_timer.h"
#include "app/util/run_on_worker.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace ui {

namespace {

BulkActions::UndoState cleanedState(const models::TableItemKind& kind, std::vector<services::MarkCleanedResult> marks)
{
    BulkActions::UndoState state;
    state.message = countText(kind, int(marks.size()), QStringLiteral("marked cleaned")) + QStringLiteral(" today");
    state.cleaned = std::move(marks);
    return state;
}

// An action stopped part-way by a failure says so in the bar that offers the undo of what it did,
// which a snack message would cover; the failure is recorded and taken out.
void sayInTheBar(BulkActions::UndoState& state, std::exception_ptr& failure)
{
    DiagnosticLog::record(failure, DiagnosticLog::currentStack());
    failure = nullptr;
    state.message = actionFailedSentence + QLatin1Char(' ') + state.message;
}

} // namespace

BulkActions::BulkActions(AppState& state, const models::TableItemKind& kind, ListSelection& selection, QWidget* parent)
    : QObject(parent), state_(state), kind_(kind), selection_(selection)
{
}

BulkActions::~BulkActions()
{
    undoTimer_.reset();
    // A delete still inside its undo window is finished now; it runs on after the list.
    if (undo_ && undo_->deleted)
        runDetached(state_.actions().finalizeDelete(std::move(*undo_->deleted)));
    if (undo_)
        data::freeWhereMade(std::move(undo_), data::MadeOn::pool(), data::HeldSize::ordinary);
}

QCoro::Task<> BulkActions::run(Action action)
{
    if (busy_)
        co_return;
    const QStringList ids = selection_.ids();
    QPointer<BulkActions> self(this);
    QPointer<QWidget> context(static_cast<QWidget*>(parent()));
    busy_ = true;
    emit changed();
    Outcome outcome;
    try {
        QCoro::Task<std::vector<services::MarkCleanedResult>> closing = closeUndoTakingMarks();
        std::vector<services::MarkCleanedResult> carried = co_await std::move(closing);
        QCoro::Task<Outcome> running = action(ids, std::move(carried));
        outcome = co_await std::move(running);
    } catch (const Cancelled&) {
        // Not recorded: the user stopped the action before it wrote anything.
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    if (self) {
        // What was done is offered for undo, also when a failure stopped it part-way; when nothing
        // was done the selection and the pending action stay, so the user can try again.
        if (outcome.undo) {
            if (outcome.failure)
                sayInTheBar(*outcome.undo, outcome.failure);
            selection_.clear();
            offerUndo(std::move(*outcome.undo));
        } else if (outcome.doneWithoutUndo) {
            selection_.clear();
        }
        busy_ = false;
        emit changed();
    }
    if (outcome.failure)
        reportActionFailure(context, outcome.failure);
}

QCoro::Task<> BulkActions::deletePicked()
{
    services::ItemActions actions = state_.actions();
    const models::TableItemKind* kind = &kind_;
    Action action = [actions, kind](QStringList ids, std::vector<services::MarkCleanedResult>) mutable
        -> QCoro::Task<Outcome> {
        UndoState state;
        state.message = countText(*kind, int(ids.size()), QStringLiteral("deleted"));
        QCoro::Task<services::UndoSnapshot> deleting = actions.softDeleteMany(*kind, ids);
        state.deleted = co_await std::move(deleting);
        co_return Outcome{std::move(state), {}};
    };
    return run(std::move(action));
}

QCoro::Task<> BulkActions::archivePicked()
{
    services::ItemActions actions = state_.actions();
    const models::TableItemKind* kind = &kind_;
    const std::optional<QString> reason = selection_.pendingReason();
    Action action = [actions, kind, reason](QStringList ids, std::vector<services::MarkCleanedResult>) mutable
        -> QCoro::Task<Outcome> {
        UndoState state;
        state.message = countText(*kind, int(ids.size()), QStringLiteral("archived"));
        if (reason && !reason->isEmpty())
            state.message += QStringLiteral(" (") + *reason + QLatin1Char(')');
        QCoro::Task<services::UndoSnapshot> archiving =
            actions.archive(*kind, ids, reason && !reason->isEmpty() ? reason : std::nullopt);
        state.archived = co_await std::move(archiving);
        co_return Outcome{std::move(state), {}};
    };
    return run(std::move(action));
}

QCoro::Task<> BulkActions::setTypePicked()
{
    if (!selection_.typeChosen())
        return []() -> QCoro::Task<> { co_return; }();
    services::ItemActions actions = state_.actions();
    const models::TableItemKind* kind = &kind_;
    const QString type = selection_.pendingType().value_or(QString());
    Action action = [actions, kind, type](QStringList ids, std::vector<services::MarkCleanedResult>) mutable
        -> QCoro::Task<Outcome> {
        UndoState state;
        state.message = countText(*kind, int(ids.size()), QStringLiteral("set to")) + QLatin1Char(' ') +
                        (type.isEmpty() ? QStringLiteral("No type") : type);
        QCoro::Task<services::UndoSnapshot> setting = actions.setType(*kind, ids, type);
        state.typed = co_await std::move(setting);
        co_return Outcome{std::move(state), {}};
    };
    return run(std::move(action));
}

QCoro::Task<> BulkActions::cleanPicked()
{
    AppState* app = &state_;
    const models::TableItemKind* kind = &kind_;
    QPointer<QWidget> context(static_cast<QWidget*>(parent()));
    const data::StepJobs jobs = stepJobs_;
    Action action = [app, kind, context, jobs](QStringList ids, std::vector<services::MarkCleanedResult> carried)
        -> QCoro::Task<Outcome> {
        // The items of the window just closed are marked already (a run cut short and tried
        // again): marking them again would log them twice. That window is closed: what it marked
        // stays, and this one takes back only what it marks itself.
        QSet<QString> marked;
        for (const services::MarkCleanedResult& mark : carried)
            marked.insert(mark.itemId);
        QStringList rest;
        for (const QString& id : ids)
            if (!marked.contains(id))
                rest.append(id);
        const CancelToken cancel;
        const BulkProgress progress(app->scheduler(), context, QStringLiteral("Marking cleaned today"), *kind, cancel);
        data::StepsDone<services::MarkCleanedResult> run;
        try {
            QCoro::Task<data::StepsDone<services::MarkCleanedResult>> marking =
                app->cleaning().markCleanedEach(*kind, rest, progress.relay(), cancel, jobs);
            run = co_await std::move(marking);
        } catch (...) {
            run.failure = std::current_exception();
        }
        data::freeWhereMade(std::move(carried), data::MadeOn::pool(), data::HeldSize::ordinary);
        Outcome outcome{std::nullopt, run.failure};
        if (!run.done.empty())
            outcome.undo = cleanedState(*kind, std::move(run.done));
        outcome.doneWithoutUndo = rest.isEmpty();
        co_return outcome;
    };
    return run(std::move(action));
}

void BulkActions::offerUndo(UndoState state)
{
    undoTimer_.reset();
    // The snapshot of thousands of rows that a window may hold is freed off the UI thread.
    if (undo_)
        data::freeWhereMade(std::move(undo_), data::MadeOn::pool(), data::HeldSize::ordinary);
    undo_ = std::make_shared<UndoState>(std::move(state));
    emit changed();
    QPointer<BulkActions> self(this);
    std::weak_ptr<UndoState> offered = undo_;
    undoTimer_ = std::make_unique<UnlockedTimer>(&state_, undoWindow, [self, offered] {
        if (self && self->undo_ && self->undo_ == offered.lock())
            self->closeUndoReporting();
    });
}

void BulkActions::closeUndoReporting()
{
    runDetached([](QPointer<BulkActions> self, QPointer<QWidget> context) -> QCoro::Task<> {
        try {
            QCoro::Task<> closing = self->closeUndo();
            co_await std::move(closing);
        } catch (...) {
            reportActionFailure(context, std::current_exception());
        }
    }(this, static_cast<QWidget*>(parent())));
}

QCoro::Task<> BulkActions::closeUndo()
{
    QCoro::Task<std::vector<services::MarkCleanedResult>> closing = closeUndoTakingMarks();
    // Marks cleaned need nothing: they stay. The thousands a window may hold are freed off the UI
    // thread.
    std::vector<services::MarkCleanedResult> marks = co_await std::move(closing);
    data::freeWhereMade(std::move(marks), data::MadeOn::pool(), data::HeldSize::ordinary);
}

QCoro::Task<std::vector<services::MarkCleanedResult>> BulkActions::closeUndoTakingMarks()
{
    undoTimer_.reset();
    std::shared_ptr<UndoState> taken = std::move(undo_);
    undo_.reset();
    if (!taken)
        co_return {};
    emit changed();
    std::optional<services::UndoSnapshot> deleted = std::move(taken->deleted);
    std::vector<services::MarkCleanedResult> marks = std::move(taken->cleaned);
    data::freeWhereMade(std::move(taken), data::MadeOn::pool(), data::HeldSize::ordinary);
    if (deleted) {
        services::ItemActions actions = state_.actions();
        QCoro::Task<> finishing = actions.finalizeDelete(std::move(*deleted));
        co_await std::move(finishing);
    }
    co_return marks;
}

QCoro::Task<> BulkActions::undoLast()
{
    if (!undo_ || busy_)
        co_return;
    undoTimer_.reset();
    std::shared_ptr<UndoState> taken = std::move(undo_);
    undo_.reset();
    // Busy until the undo is over, as an action is: one started meanwhile would write over it.
    busy_ = true;
    emit changed();
    QPointer<BulkActions> self(this);
    QPointer<QWidget> context(static_cast<QWidget*>(parent()));
    services::ItemActions actions = state_.actions();
    AppState* app = &state_;
    const models::TableItemKind* kind = &kind_;
    const data::StepJobs jobs = stepJobs_;
    try {
        // Each snapshot is handed over, not copied: it may hold thousands of rows.
        if (taken->deleted) {
            QCoro::Task<> undoing = actions.undoDelete(std::move(*taken->deleted));
            co_await std::move(undoing);
        }
        for (auto* snapshot : {&taken->archived, &taken->typed, &taken->merged}) {
            if (!*snapshot)
                continue;
            QCoro::Task<> undoing = actions.undo(std::move(**snapshot));
            co_await std::move(undoing);
        }
        if (!taken->cleaned.empty()) {
            const CancelToken cancel;
            const BulkProgress progress(app->scheduler(), context, QStringLiteral("Undoing"), *kind, cancel);
            QCoro::Task<services::MarksLeft> undoing =
                app->cleaning().undoEach(std::move(taken->cleaned), progress.relay(), cancel, jobs);
            services::MarksLeft left = co_await std::move(undoing);
            // Stopped part-way, by a cancel or a failure: the items not reached stay marked, and
            // their undo stays offered.
            if (!left.marks.empty() && self) {
                UndoState rest = cleanedState(*kind, std::move(left.marks));
                if (left.failure)
                    sayInTheBar(rest, left.failure);
                self->offerUndo(std::move(rest));
            }
            if (left.failure)
                std::rethrow_exception(left.failure);
        }
    } catch (...) {
        reportActionFailure(context, std::current_exception());
    }
    if (self) {
        busy_ = false;
        emit changed();
    }
}

QCoro::Task<> BulkActions::offerMergeUndo(services::BoxMerge merge)
{
    QPointer<BulkActions> self(this);
    QCoro::Task<> closing = closeUndo();
    co_await std::move(closing);
    if (!self)
        co_return;
    UndoState state;
    state.message = merge.message();
    state.merged = services::UndoSnapshot{&models::ammoKind(), {merge.lot}};
    offerUndo(std::move(state));
}

} // namespace ui

#include "moc_list_bulk_actions.cpp"
