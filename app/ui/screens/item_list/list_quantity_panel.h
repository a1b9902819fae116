#pragma once

#include "app/data/record.h"
#include "app/services/box_read.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class AppState;
class QVBoxLayout;

namespace ui {

// The quantity panel of the ammunition list: the lot it is open on with the mode it opened with
// (and the box read when a box scan opened it), the panel itself in its place under the list, and
// the time it last closed, which keeps the tap that closed it from opening a row as well. Says
// changed() when it opens or closes.
class ListQuantityPanel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tapGuardTime{400};

    // What the list holds of a lot: whether its rows have come, and the lot as last delivered
    // (none when it is not among them).
    struct DeliveredLot {
        bool rowsAtHand = false;
        std::optional<data::Record> lot;
    };
    using LotLookup = std::function<DeliveredLot(const QString& id)>;

    ListQuantityPanel(AppState& state, QVBoxLayout* place, LotLookup delivered, QObject* parent = nullptr);

    // The lot the panel is open on; it may be out of sight while that lot is not in the list.
    std::optional<QString> targetId() const;
    bool isOpen() const { return target_.has_value(); }
    // The mode the panel shows, for the lot's count control; none while it is not shown there.
    std::optional<AmmoAdjustMode> shownModeFor(const QString& id) const;

    void open(const data::Record& lot, AmmoAdjustMode mode);
    // The panel on a lot a box scan matched without a count, in add mode, titled after the scan.
    void openScanned(const data::Record& lot, services::BoxRead read);
    // Closes the panel and notes the time (a tap away, its Cancel or Save, Back).
    void close();
    // Closes the panel without noting the time (a row selected, a box scan started).
    void dismiss();
    // True for less than tapGuardTime after the panel last closed.
    bool tapJustClosed() const;
    // Shows the lot as now delivered; a lot that left the list keeps its panel only when a box scan
    // opened it.
    void refresh();

signals:
    void changed();

private:
    struct Target {
        data::Record row;
        AmmoAdjustMode mode;
    };

    AppState& state_;
    QVBoxLayout* place_;
    LotLookup delivered_;
    std::optional<Target> target_;
    std::optional<services::BoxRead> boxRead_;
    std::optional<QDateTime> closedAt_;
    QPointer<QWidget> panel_;
};

} // namespace ui
