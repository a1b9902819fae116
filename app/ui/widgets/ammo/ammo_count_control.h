#pragma once

#include "app/data/record.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace ui {

class ScrollTapGuard;

// A lot's count between a minus and a plus button. It changes nothing itself: a press asks the
// host (tapped) to open the adjust panel of the lot in subtract, set or add mode. The host tells
// it which panel mode is open for this lot, so the matching button shows as selected.
class AmmoCountControl : public QWidget {
    Q_OBJECT
public:
    // large: the count in the headline style (the lot's page), else the title style (list rows).
    // showFavorite: a 16-pixel slot above the count holding a star for a favourite lot.
    // scrollGuard: the enclosing list's guard, whose quiet time the presses wait out.
    AmmoCountControl(data::Record lot, bool large, bool showFavorite, ScrollTapGuard* scrollGuard = nullptr,
                     QWidget* parent = nullptr);

    const data::Record& lot() const { return lot_; }
    void setLot(data::Record lot);
    std::optional<AmmoAdjustMode> activeMode() const { return activeMode_; }
    void setActiveMode(std::optional<AmmoAdjustMode> mode);

    QToolButton* minusButton() const { return minus_; }
    QPushButton* countButton() const { return count_; }
    QToolButton* plusButton() const { return plus_; }

signals:
    // The host opens (or switches) the lot's adjust panel in this mode.
    void tapped(ui::AmmoAdjustMode mode);

private:
    void tap(AmmoAdjustMode mode);
    void refresh();

    data::Record lot_;
    bool large_;
    bool showFavorite_;
    QPointer<ScrollTapGuard> scrollGuard_;
    std::optional<AmmoAdjustMode> activeMode_;
    QToolButton* minus_;
    QPushButton* count_;
    QToolButton* plus_;
    QLabel* star_ = nullptr;
};

} // namespace ui
