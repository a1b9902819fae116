// The quantity panel and the rows' count controls of the item list. Count controls exist only on
// the ammunition rows in view, placed over each row's trailing area, and go when their row
// scrolls away.
#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/services/barcode_memory.h"
#include "app/ui/ammo/ammo_adjust_state.h"
#include "app/ui/ammo/scroll_tap_guard.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/item_list/item_row_delegate.h"
#include "app/ui/widgets/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo_count_control.h"

#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ui {

// Needs list_ to exist, and must run before refreshRowWidgets, which hands the guard to each count
// control it makes.
void ItemListScreen::setUpAdjusting()
{
    tapGuard_ = new ScrollTapGuard(state_.clock(), this);
    tapGuard_->watch(list_);
}

std::optional<QString> ItemListScreen::adjustTargetId() const
{
    if (!adjust_)
        return std::nullopt;
    return adjust_->id();
}

// Drops any earlier box read, so the panel opens without the scanned title and amount. The target
// is set before the refreshes because they read it.
void ItemListScreen::openAdjust(const data::Record& row, AmmoAdjustMode mode)
{
    adjust_ = AdjustTarget{row, mode};
    boxRead_.reset();
    refreshAdjustPanel();
    refreshChrome();
}

// Keeps the read beside the target: it gives the panel its title and amount, and lets the panel
// stand for a lot that the section does not list.
void ItemListScreen::openScannedAdjust(const data::Record& lot, services::BoxRead read)
{
    adjust_ = AdjustTarget{lot, AmmoAdjustMode::add};
    boxRead_ = std::move(read);
    refreshAdjustPanel();
    refreshChrome();
}

void ItemListScreen::closeAdjust()
{
    // Without an open target nothing changes, so panelClosedAt_ records only a real closing.
    if (!adjust_)
        return;
    panelClosedAt_ = state_.clock()();
    adjust_.reset();
    boxRead_.reset();
    refreshAdjustPanel();
    refreshChrome();
}

void ItemListScreen::refreshRowWidgets()
{
    if (!list_ || !model_)
        return;
    // When this is false inView stays empty, and the last loop then removes all the controls.
    const bool wanted = &kind_ == &models::ammoKind() && !selecting() && body_->currentWidget() == list_;
    QSet<QString> inView;
    if (wanted) {
        const QRect area = list_->viewport()->rect();
        // Starts at the row under the viewport's top corner and stops at the first row below its
        // bottom, so rows out of view cost nothing. With no row at that point the walk starts at
        // row 0.
        const QModelIndex top = list_->indexAt(area.topLeft() + QPoint(1, 1));
        for (int index = top.isValid() ? top.row() : 0; index < model_->rowCount(); ++index) {
            const QRect rect = list_->visualRect(model_->index(index));
            if (rect.top() > area.bottom())
                break;
            const ListRow* row = model_->rowAt(index);
            inView.insert(row->id);
            QPointer<QWidget>& slot = rowWidgets_[row->id];
            auto* control = qobject_cast<AmmoCountControl*>(slot.data());
            if (!control) {
                control = new AmmoCountControl(row->record, false, true, tapGuard_, list_->viewport());
                control->setObjectName(QStringLiteral("count-") + row->id);
                ++rowWidgetsMade_;
                const QString id = row->id;
                // Holds the id, not the row, and looks it up at the tap: the prepared rows may
                // have changed since the control was made. A row that is gone makes the tap do
                // nothing.
                connect(control, &AmmoCountControl::tapped, this, [this, id](AmmoAdjustMode mode) {
                    const auto found = preparedIndex_.constFind(id);
                    if (found != preparedIndex_.constEnd())
                        openAdjust(prepared_[*found]->record, mode);
                });
                slot = control;
            } else if (control->lot() != row->record) {
                control->setLot(row->record);
            }
            // A mode is marked only while a panel really stands, which is why refreshAdjustPanel
            // calls this method after it has updated panel_.
            control->setActiveMode(adjust_ && adjust_->id() == row->id && panel_ ? std::optional(adjust_->mode)
                                                                                   : std::nullopt);
            const QSize size = control->sizeHint();
            const int width = std::min(size.width(), ItemRowDelegate::trailingCountWidth);
            // Right-aligned with a gap of 12 and centred on the row: with a right edge of 399 and
            // a width of 100, x is 399 - 12 - 100 = 287.
            control->setGeometry(rect.right() - 12 - width, rect.center().y() - size.height() / 2, width, size.height());
            control->show();
        }
    }
    for (auto it = rowWidgets_.begin(); it != rowWidgets_.end();) {
        if (inView.contains(it.key()) && it.value()) {
            ++it;
            continue;
        }
        if (it.value()) {
            // deleteLater leaves the widget alive until the event loop runs, so its name is
            // cleared first; a new control for the same row could otherwise share it.
            it.value()->setObjectName(QString());
            it.value()->hide();
            it.value()->deleteLater();
        }
        it = rowWidgets_.erase(it);
    }
}

void ItemListScreen::refreshAdjustPanel()
{
    // The lot as delivered, so the panel shows the current count; a lot outside the section keeps
    // its panel only when a box scan opened it.
    std::optional<data::Record> lot;
    if (adjust_ && rowsAtHand()) {
        const auto found = preparedIndex_.constFind(adjust_->id());
        if (found != preparedIndex_.constEnd())
            lot = prepared_[*found]->record;
        else if (boxRead_)
            lot = adjust_->row;
    }
    auto* panel = qobject_cast<AmmoAdjustPanel*>(panel_.data());
    const bool scanned = boxRead_.has_value();
    const QString key = lot ? QStringLiteral("adjust-") + lot->value(QStringLiteral("id")).toString() : QString();
    // The same lot from the same origin keeps its panel and only gets new values. A change between
    // scanned and not scanned needs a new panel, as title, amount and the saved handler are set
    // only when it is built.
    if (panel && lot && panel->objectName() == key && panel->property("scanned").toBool() == scanned) {
        panel->setLot(*lot);
        panel->setMode(adjust_->mode);
        refreshRowWidgets();
        return;
    }
    if (panel) {
        panelSlot_->removeWidget(panel);
        panel->setObjectName(QString());
        panel->hide();
        panel->deleteLater();
        panel_.clear();
    }
    if (!lot || !state_.db()) {
        refreshRowWidgets();
        return;
    }
    std::optional<QString> title;
    std::optional<qint64> amount;
    if (scanned) {
        title = QStringLiteral("Scanned box: ") + models::ammoKind().titleOf(*lot);
        amount = boxRead_->scan.count;
    }
    panel = new AmmoAdjustPanel(state_.db(), *lot, adjust_->mode, title, amount);
    panel->setObjectName(key);
    panel->setProperty("scanned", scanned);
    connect(panel, &AmmoAdjustPanel::closeRequested, this, &ItemListScreen::closeAdjust);
    if (scanned && boxRead_->barcode) {
        // What the box held is remembered under its barcode: the change saved, or the scan's count.
        const data::SharedDatabase database = state_.db();
        // Copies, because closeAdjust resets boxRead_ and the handler must not depend on it.
        const services::BoxRead read = *boxRead_;
        const data::Record scannedLot = *lot;
        const Clock clock = state_.clock();
        connect(panel, &AmmoAdjustPanel::saved, this, [database, read, scannedLot, clock](qint64 change) {
            // A change of 50 is remembered as 50; a change of 0 or -10 says nothing about a full
            // box, so the scan's count is used, which may be absent.
            const std::optional<qint64> count = change >= 1 ? std::optional(change) : read.scan.count;
            runDetached(services::rememberBarcode(database, *read.barcode, services::lotScan(scannedLot, count),
                                                  scannedLot.value(QStringLiteral("id")).toString(), clock));
        });
    }
    panelSlot_->addWidget(panel);
    panel_ = panel;
    panel->setFocus();
    refreshRowWidgets();
}

} // namespace ui
