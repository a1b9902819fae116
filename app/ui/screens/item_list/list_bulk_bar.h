#pragma once

#include "app/models/item_kind.h"
#include "app/ui/widgets/actions_menu.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QPushButton;

namespace ui {

class BulkActions;
class ListSelection;

// The bar under the item list: the confirm bar of the pending bulk action while items are picked,
// else the undo bar while an undo window is open, else nothing.
class BulkActionBar : public QFrame {
    Q_OBJECT
public:
    BulkActionBar(const models::TableItemKind& kind, ListSelection& selection, BulkActions& actions,
                  QWidget* parent = nullptr);

    // Builds the bar for the state of the selection and the actions; none while hidden is set
    // (the quantity panel is open). A bar that would look the same is kept as it is.
    void refresh(bool hidden);

private:
    QPushButton* addConfirmRow(const QString& cancelKey, const QString& label, const QString& key, bool destructive,
                               std::function<void()> onConfirm);

    const models::TableItemKind& kind_;
    ListSelection& selection_;
    BulkActions& actions_;
    QString signature_;
    QList<QPointer<QPushButton>> confirmButtons_;
};

// The entries of the actions menu while items are picked. allShownPicked says whether the rows
// shown in the tab in front are all picked (select-all then reads "Unselect all in this tab");
// shownIds gives their ids when select-all is chosen.
std::vector<MenuAction> bulkMenuActions(const models::TableItemKind& kind, ListSelection& selection,
                                        BulkActions& actions, bool allShownPicked,
                                        std::function<QStringList()> shownIds);

} // namespace ui
