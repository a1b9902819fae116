#pragma once

#include "app/models/item_kind.h"
#include "app/services/box_merge.h"
#include "app/services/cleaning_service.h"
#include "app/data/step_jobs.h"
#include "app/services/item_actions.h"

#include <QObject>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class QWidget;

namespace ui {

class ListSelection;
class UnlockedTimer;

// The item list's four bulk actions over the picked items (delete, archive, set type, mark
// cleaned) and the undo window that follows each of them, and each merge of an ammunition box
// into a lot, for undoWindow. A delete only marks the items deleted; their files go when its
// window closes, at the latest when this object ends. Failures are recorded and said as a snack
// on the parent widget. Says changed() when it becomes busy or idle and when the window opens or
// closes.
//
// Marking cleaned and its undo go item by item, each item in a transaction of its own, as a few
// jobs of the database worker (the list redraws once per job); once they have run a moment they
// show their progress with Cancel (BulkProgress). A cancel or a failure part-way keeps the items
// done: their undo window opens for them alone (its message says the failure), and only when none
// was done does the selection stay as it was. Each window takes back its own action only: a mark
// cleaned closes the window before it as every action does, and the items that window had marked
// (a run cut short and tried again) are not marked again, so each is logged once; its own window
// counts and takes back only the items it marked. An undo stopped part-way leaves the window open
// for the items not yet taken back.
//
// The undo window's time stands still while the lock screen covers it (UnlockedTimer).
class BulkActions : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds undoWindow{12000};

    // One finished action that can still be undone.
    struct UndoState {
        QString message;
        std::optional<services::UndoSnapshot> deleted;
        std::optional<services::UndoSnapshot> archived;
        std::optional<services::UndoSnapshot> typed;
        std::optional<services::UndoSnapshot> merged;
        std::vector<services::MarkCleanedResult> cleaned;
    };

    BulkActions(AppState& state, const models::TableItemKind& kind, ListSelection& selection, QWidget* parent);
    ~BulkActions() override;

    bool isBusy() const { return busy_; }
    const UndoState* undoState() const { return undo_.get(); }
    // How marking cleaned and its undo cut their items into database jobs.
    void setStepJobs(data::StepJobs jobs) { stepJobs_ = jobs; }

    // Each runs on the items picked when it starts, after closing the open undo window; once done
    // the selection is emptied and the action's undo window opens. While one runs the others do
    // nothing.
    QCoro::Task<> deletePicked();
    QCoro::Task<> archivePicked();
    QCoro::Task<> setTypePicked();
    QCoro::Task<> cleanPicked();

    void offerUndo(UndoState state);
    // Closes the undo window; a delete in it is finished (its files removed).
    QCoro::Task<> closeUndo();
    // Takes back what the open undo window holds; busy until that is done, as an action is.
    QCoro::Task<> undoLast();
    // The undo window of a box added to a lot, after closing the open one.
    QCoro::Task<> offerMergeUndo(services::BoxMerge merge);

signals:
    void changed();

private:
    // What an action did: the undo state of it (none when it did nothing) and the failure that
    // stopped it, before anything or part-way.
    struct Outcome {
        std::optional<UndoState> undo;
        std::exception_ptr failure;
        // Done with nothing to take back (every item picked was marked by the window just closed).
        bool doneWithoutUndo = false;
    };
    // Runs on the ids picked and the marks cleaned of the undo window it follows, which is closed
    // (see cleanPicked); may throw when it did nothing.
    using Action =
        std::function<QCoro::Task<Outcome>(QStringList ids, std::vector<services::MarkCleanedResult> carried)>;
    QCoro::Task<> run(Action action);
    // closeUndo, giving the marks cleaned the closed window held.
    QCoro::Task<std::vector<services::MarkCleanedResult>> closeUndoTakingMarks();
    // closeUndo, with a failure recorded and said.
    void closeUndoReporting();

    AppState& state_;
    const models::TableItemKind& kind_;
    ListSelection& selection_;
    bool busy_ = false;
    std::shared_ptr<UndoState> undo_;
    std::unique_ptr<UnlockedTimer> undoTimer_;
    data::StepJobs stepJobs_;
};

} // namespace ui
