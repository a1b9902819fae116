#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/services/item_actions.h"
#include "app/ui/shell/navigator.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class QFrame;
class QLabel;

namespace ui {

class ArchiveRowsModel;
class RowsView;
class UnlockedTimer;

// Every archived item, grouped by kind; Restore puts one back into the collection, with an undo
// for ten seconds (the time under the lock screen does not count). The items are the rows of one
// list (a model and painted rows, "Restore" a real button on the rows in sight only), so a write
// changes only the rows it touched.
class ArchiveScreen : public Page {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds undoWindow{10000};

    explicit ArchiveScreen(AppState& state, QWidget* parent = nullptr);
    ~ArchiveScreen() override;

    // The line under an archived item's title: reason (or "Archived"), date and "to " the buyer.
    static QString detailLine(const data::Record& row);

    bool undoPending() const { return pendingUndo_.has_value(); }
    RowsView* listView() const { return list_; }
    ArchiveRowsModel* model() const { return model_; }

private:
    struct KindSection {
        const models::TableItemKind* kind;
        std::unique_ptr<data::LiveQuery<data::RecordList>> archived;
    };

    // The rows of every kind that has answered, in the kinds' order.
    void showRows();
    bool showsAlready() const;
    void showEmptyNote();
    QWidget* makeRestoreButton(const QModelIndex& index);
    void openItem(const QModelIndex& index);
    QCoro::Task<> restore(const models::TableItemKind* kind, data::Record row);
    QCoro::Task<> undo();
    void clearUndo();

    AppState& state_;
    QLabel* nothing_;
    ArchiveRowsModel* model_;
    RowsView* list_;
    std::vector<KindSection> sections_;
    QFrame* undoBar_;
    QLabel* undoText_;
    std::optional<services::UndoSnapshot> pendingUndo_;
    std::unique_ptr<UnlockedTimer> undoTimer_;
};

} // namespace ui
