/*
 * Lays live count controls over the rows that the list paints in its viewport. Each refresh walks
 * the rows from the top of the viewport to its bottom, reuses or makes a control per row id, and
 * then sweeps out the controls whose ids the walk did not meet. Taps go to the quantity panel,
 * whose shown mode is read back into the controls on the next refresh.
 */
#include "app/ui/screens/item_list/list_count_controls.h"

#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/widgets/scroll_tap_guard.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_row_delegate.h"
#include "app/ui/screens/item_list/list_quantity_panel.h"

#include <QListView>
#include <QSet>

namespace ui {

ListCountControls::ListCountControls(QListView* list, ItemListModel* model, ListQuantityPanel& panel, Clock clock,
                                     QObject* parent)
    : QObject(parent), list_(list), model_(model), panel_(panel), tapGuard_(new ScrollTapGuard(std::move(clock), this))
{
    tapGuard_->watch(list_);
}

void ListCountControls::refresh(bool shown)
{
    QSet<QString> inView;
    if (shown) {
        const QRect area = list_->viewport()->rect();
        const QModelIndex top = list_->indexAt(area.topLeft() + QPoint(1, 1));
        for (int index = top.isValid() ? top.row() : 0; index < model_->rowCount(); ++index) {
            const QRect rect = list_->visualRect(model_->index(index));
            if (rect.top() > area.bottom())
                break;
            const ListRow* row = model_->rowAt(index);
            inView.insert(row->id);
            // A new id gets an empty slot here, and the slot of a control destroyed elsewhere
            // reads as null too, so both lead to a new control.
            QPointer<QWidget>& slot = controls_[row->id];
            auto* control = qobject_cast<AmmoCountControl*>(slot.data());
            if (!control) {
                control = new AmmoCountControl(row->record, false, true, tapGuard_, list_->viewport());
                control->setObjectName(QStringLiteral("count-") + row->id);
                ++made_;
                // The lot is asked of the control at the tap, not captured here, because setLot()
                // may have replaced it since.
                connect(control, &AmmoCountControl::tapped, this, [this, control](AmmoAdjustMode mode) {
                    panel_.open(control->lot(), mode);
                });
                slot = control;
            } else if (control->lot() != row->record) {
                control->setLot(row->record);
            }
            control->setActiveMode(panel_.shownModeFor(row->id));
            const QSize size = control->sizeHint();
            // With a viewport 400 wide, right() is 399, so a control 100 wide starts at 399 - 12 -
            // 100 = 287.
            const int width = std::min(size.width(), ItemRowDelegate::trailingCountWidth);
            // At the right of the viewport, where each row ends: the rows' own rectangles take a
            // new width only once the list has laid them out again.
            control->setGeometry(area.right() - 12 - width, rect.center().y() - size.height() / 2, width, size.height());
            control->show();
        }
    }
    for (auto it = controls_.begin(); it != controls_.end();) {
        if (inView.contains(it.key()) && it.value()) {
            ++it;
            continue;
        }
        if (it.value()) {
            // deleteLater() leaves the widget alive for a while; without its name it can't be
            // mistaken for a new control made for the same id.
            it.value()->setObjectName(QString());
            it.value()->hide();
            it.value()->deleteLater();
        }
        it = controls_.erase(it);
    }
}

} // namespace ui

#include "moc_list_count_controls.cpp"
