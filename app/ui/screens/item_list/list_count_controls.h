#pragma once

#include "app/ui/screens/item_list/item_list_rows.h"
#include "app/util/clock.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QListView;

namespace ui {

class ItemListModel;
class ListQuantityPanel;
class ScrollTapGuard;

// The count controls of the ammunition rows in view, placed over each row's trailing area; their
// buttons open the quantity panel on their lot. A control goes when its row scrolls away. Presses
// that come right after the list scrolled are ignored (the guard of the list's scrolling).
class ListCountControls : public QObject {
    Q_OBJECT
public:
    ListCountControls(QListView* list, ItemListModel* model, ListQuantityPanel& panel, Clock clock,
                      QObject* parent = nullptr);

    // Controls on the rows in view when shown, else none.
    void refresh(bool shown);
    // Controls made since the list opened.
    int made() const { return made_; }

private:
    QListView* list_;
    ItemListModel* model_;
    ListQuantityPanel& panel_;
    ScrollTapGuard* tapGuard_;
    QHash<QString, QPointer<QWidget>> controls_;
    int made_ = 0;
};

} // namespace ui
