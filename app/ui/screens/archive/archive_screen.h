#pragma once

#include "app/data/live_query.h"
#include "app/data/repository.h"
#include "app/services/item_actions.h"
#include "app/ui/shell/navigator.h"
#include "app/util/scheduler.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class AppState;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace ui {

// Every archived item, grouped by kind; Restore puts one back into the collection, with an undo
// for ten seconds.
class ArchiveScreen : public Page {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds undoWindow{10000};

    explicit ArchiveScreen(AppState& state, QWidget* parent = nullptr);

    // The line under an archived item's title: reason (or "Archived"), date and "to " the buyer.
    static QString detailLine(const data::Record& row);

    bool undoPending() const { return pendingUndo_.has_value(); }

private:
    struct KindSection {
        const models::TableItemKind* kind;
        std::unique_ptr<data::LiveQuery<data::RecordList>> archived;
        QWidget* box;
        QVBoxLayout* rows;
    };

    void show(KindSection& section);
    void showEmptyNote();
    QCoro::Task<> restore(const models::TableItemKind* kind, data::Record row);
    QCoro::Task<> undo();
    void clearUndo();

    AppState& state_;
    QLabel* nothing_;
    std::vector<KindSection> sections_;
    QFrame* undoBar_;
    QLabel* undoText_;
    std::optional<services::UndoSnapshot> pendingUndo_;
    std::unique_ptr<ScheduledCall> undoTimer_;
};

} // namespace ui
