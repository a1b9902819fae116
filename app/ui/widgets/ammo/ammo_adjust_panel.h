#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"
#include "app/ui/widgets/ammo/ammo_adjust_state.h"

#include <QCoroTask>
#include <QFrame>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class FieldFrame;

// The strip a host places below its content to change one lot's count: a heading, the modes
// "Add", "Subtract" and "Set total", the amount with a preview of the arithmetic, and Cancel and
// Save. Save stores the new count through the lot's record store, which writes the history row.
// The host removes the panel when it asks to close (closeRequested), after Cancel, Escape or a
// save. A failed save says so in the panel and leaves it open with the amount as typed.
class AmmoAdjustPanel : public QFrame {
    Q_OBJECT
public:
    // title: shown instead of the lot's title. initialAmount: the amount to start with.
    AmmoAdjustPanel(data::SharedDatabase database, data::Record lot, AmmoAdjustMode mode,
                    std::optional<QString> title = std::nullopt, std::optional<qint64> initialAmount = std::nullopt,
                    QWidget* parent = nullptr);

    const data::Record& lot() const { return lot_; }
    // The stored lot again (a fresh delivery): the current count and the preview follow it.
    void setLot(data::Record lot);
    AmmoAdjustMode mode() const { return state_.mode(); }
    // The mode asked for from outside or by the mode buttons; the same mode changes nothing.
    void setMode(AmmoAdjustMode mode);
    const AmmoAdjustState& state() const { return state_; }

    QLineEdit* amountField() const { return amount_; }
    QPushButton* saveButton() const { return save_; }
    QString previewText() const;
    // The sentence shown after a failed save; none otherwise.
    std::optional<QString> errorText() const;

    // Stores the new count when it can be saved; nothing otherwise.
    QCoro::Task<> save();

signals:
    void closeRequested();
    // After a successful save: the new count minus the count shown when Save was pressed.
    void saved(qint64 change);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void amountEdited(const QString& text);
    void refresh();

    data::SharedDatabase database_;
    data::Record lot_;
    AmmoAdjustState state_;
    std::optional<QString> error_;
    QLabel* heading_;
    QButtonGroup* modes_;
    FieldFrame* amountFrame_;
    QLineEdit* amount_;
    QLabel* preview_;
    QLabel* belowZero_;
    QLabel* errorLine_;
    QPushButton* cancel_;
    QPushButton* save_;
};

} // namespace ui
