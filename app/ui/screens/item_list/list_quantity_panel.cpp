/*
 * Opens, shows and closes the panel that changes the count of a lot. Opening and closing set the
 * target and the box read, then call refresh(), which brings the widget in line with them, and
 * then say changed(). The target stays set while there is no lot to show, so isOpen() can be true
 * with no widget in place, and a later refresh() can bring the panel up.
 */
#include "app/ui/screens/item_list/list_quantity_panel.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/services/barcode_memory.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"

#include <QVBoxLayout>

namespace ui {

namespace {

const QString idKey = QStringLiteral("id");

} // namespace

ListQuantityPanel::ListQuantityPanel(AppState& state, QVBoxLayout* place, LotLookup delivered, QObject* parent)
    : QObject(parent), state_(state), place_(place), delivered_(std::move(delivered))
{
}

std::optional<QString> ListQuantityPanel::targetId() const
{
    if (!target_)
        return std::nullopt;
    return target_->row.value(idKey).toString();
}

std::optional<AmmoAdjustMode> ListQuantityPanel::shownModeFor(const QString& id) const
{
    if (!target_ || !panel_ || targetId() != id)
        return std::nullopt;
    return target_->mode;
}

void ListQuantityPanel::open(const data::Record& lot, AmmoAdjustMode mode)
{
    target_ = Target{lot, mode};
    boxRead_.reset();
    // The widget is brought up to date before changed() goes out, so that a listener asking
    // shownModeFor() gets the new state.
    refresh();
    emit changed();
}

void ListQuantityPanel::openScanned(const data::Record& lot, services::BoxRead read)
{
    target_ = Target{lot, AmmoAdjustMode::add};
    boxRead_ = std::move(read);
    refresh();
    emit changed();
}

void ListQuantityPanel::close()
{
    if (!target_)
        return;
    // Noted before dismiss() says changed(), so that tapJustClosed() is already true for whoever
    // listens.
    closedAt_ = state_.clock()();
    dismiss();
}

void ListQuantityPanel::dismiss()
{
    if (!target_)
        return;
    target_.reset();
    boxRead_.reset();
    refresh();
    emit changed();
}

bool ListQuantityPanel::tapJustClosed() const
{
    // With tapGuardTime at 400 ms, a tap 399 ms after closing still counts as the closing one, and
    // a tap at 400 ms does not.
    return closedAt_ && closedAt_->msecsTo(state_.clock()()) < tapGuardTime.count();
}

void ListQuantityPanel::refresh()
{
    // The lot as delivered, so the panel shows the current count; none before the rows come.
    std::optional<data::Record> lot;
    if (target_) {
        // A delivered lot wins. When the rows have come without it, a scanned lot falls back to
        // the record it was opened with; in the other cases lot stays empty and the panel is taken
        // down below.
        DeliveredLot delivered = delivered_(target_->row.value(idKey).toString());
        if (delivered.lot)
            lot = std::move(delivered.lot);
        else if (delivered.rowsAtHand && boxRead_)
            lot = target_->row;
    }
    auto* panel = qobject_cast<AmmoAdjustPanel*>(panel_.data());
    const bool scanned = boxRead_.has_value();
    const QString key = lot ? QStringLiteral("adjust-") + lot->value(idKey).toString() : QString();
    // The title, the amount and the saved handler are given only when a panel is built, so one
    // opened by a scan can't be turned into a plain one, or the other way round.
    if (panel && lot && panel->objectName() == key && panel->property("scanned").toBool() == scanned) {
        panel->setLot(*lot);
        panel->setMode(target_->mode);
        return;
    }
    // This may run inside the panel's own closeRequested signal, by way of close() and dismiss(),
    // so the panel must outlive the call: it is hidden and unnamed now and deleted later.
    if (panel) {
        place_->removeWidget(panel);
        panel->setObjectName(QString());
        panel->hide();
        panel->deleteLater();
        panel_.clear();
    }
    if (!lot || !state_.db())
        return;
    std::optional<QString> title;
    std::optional<qint64> amount;
    if (scanned) {
        title = QStringLiteral("Scanned box: ") + models::ammoKind().titleOf(*lot);
        amount = boxRead_->scan.count;
    }
    panel = new AmmoAdjustPanel(state_.db(), *lot, target_->mode, title, amount);
    panel->setObjectName(key);
    panel->setProperty("scanned", scanned);
    connect(panel, &AmmoAdjustPanel::closeRequested, this, &ListQuantityPanel::close);
    if (scanned && boxRead_->barcode) {
        // What the box held is remembered under its barcode: the change saved, or the scan's count.
        const data::SharedDatabase database = state_.db();
        // Copies go into the handler, since boxRead_ is reset when the panel closes and the
        // detached work may run on after that.
        const services::BoxRead read = *boxRead_;
        const data::Record scannedLot = *lot;
        const Clock clock = state_.clock();
        connect(panel, &AmmoAdjustPanel::saved, this, [database, read, scannedLot, clock](qint64 change) {
            // A saved change of 50 is remembered as 50; a change of 0 or -5 tells nothing of what
            // a box holds, so the scan's count is taken.
            const std::optional<qint64> count = change >= 1 ? std::optional(change) : read.scan.count;
            runDetached(services::rememberBarcode(database, *read.barcode, services::lotScan(scannedLot, count),
                                                  scannedLot.value(idKey).toString(), clock));
        });
    }
    place_->addWidget(panel);
    panel_ = panel;
    panel->setFocus();
}

} // namespace ui

#include "moc_list_quantity_panel.cpp"
