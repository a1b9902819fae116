#pragma once

#include "app/data/live_query.h"
#include "app/data/record.h"
#include "app/data/tables/round_logs.h"
#include "app/models/item_kind.h"

#include <QCoroTask>
#include <QFrame>

#include <memory>
#include <vector>

class AppState;
class QLabel;
class QPushButton;

namespace ui {

class RoundLogRowsModel;
class RowsView;

// The round log on a firearm's or suppressor's page: the round count, what was logged, and the
// entries newest first, each opening for a change or deleted from its row. Read-only for an
// archived item: no adding, no deleting, rows do not open. The entries are the rows of one list
// (painted, the delete buttons on the rows in sight only), as long as the log grows.
class RoundLogSection : public QFrame {
    Q_OBJECT
public:
    RoundLogSection(AppState& state, const models::TableItemKind& kind, data::Record item, bool readOnly,
                    QWidget* parent = nullptr);
    ~RoundLogSection() override;

    // The item as the page now shows it.
    void setItem(data::Record item, bool readOnly);
    bool isLoaded() const;
    const std::vector<data::RoundLog>& entries() const { return entries_; }
    RowsView* listView() const { return list_; }

private:
    void refresh();
    QWidget* makeDeleteButton(const QModelIndex& index);
    void openEntry(const QModelIndex& index);

    AppState& state_;
    const models::TableItemKind& kind_;
    data::Record item_;
    bool readOnly_;
    std::unique_ptr<data::LiveQuery<std::vector<data::RoundLog>>> logs_;
    std::vector<data::RoundLog> entries_;
    QLabel* count_;
    QPushButton* add_;
    QLabel* empty_;
    QLabel* logged_;
    RoundLogRowsModel* model_;
    RowsView* list_;
};

// Asks about the entry's rounds (back into its lot, or the plain confirmation) and deletes it;
// a sentence of the round log is said as a snack message.
QCoro::Task<> deleteRoundLogEntry(QWidget* context, AppState& state, const models::TableItemKind& kind,
                                  data::RoundLog entry);

} // namespace ui
