#pragma once

#include <QString>

#include <optional>

namespace ui {

// How the adjust panel changes a lot's count: by adding the amount, by taking it away, or by
// making the amount the new total.
enum class AmmoAdjustMode { add, subtract, set };

// The count after the change, raised to 0 when it would go below.
qint64 ammoAdjustResult(qint64 current, AmmoAdjustMode mode, qint64 amount);

// The arithmetic of the change as the panel shows it: "1,200 + 50 = 1,250", "3 − 10 = 0",
// "1,200 → 300", with question marks while there is no amount.
QString ammoAdjustPreview(qint64 current, AmmoAdjustMode mode, std::optional<qint64> amount);

// What the adjust panel holds while it is open for one lot, without its widgets: the mode in
// force, the typed amount kept consistent with the mode, the lot's current count and whether a
// save is running.
class AmmoAdjustState {
public:
    // The panel's start: in set mode the amount is the current count; an initial amount wins.
    AmmoAdjustState(qint64 current, AmmoAdjustMode mode, std::optional<qint64> initialAmount = std::nullopt);

    AmmoAdjustMode mode() const { return mode_; }
    // Switches the mode: to set fills in the current count, from set empties the amount, between
    // add and subtract the amount stays. Gives false when the mode was already in force.
    bool setMode(AmmoAdjustMode mode);

    qint64 current() const { return current_; }
    // The count as stored now (a fresh delivery of the lot while the panel is open).
    void setCurrent(qint64 current) { current_ = current; }

    const QString& amountText() const { return amountText_; }
    void setAmountText(const QString& text) { amountText_ = text; }
    // The amount text without its commas, trimmed, as a whole number; none when it is not one.
    std::optional<qint64> amount() const;

    bool isSaving() const { return saving_; }
    void setSaving(bool saving) { saving_ = saving; }

    // There is an amount, no save is running and the count would change.
    bool canSave() const;
    // Subtracting more than the count holds.
    bool goesBelowZero() const;
    // The count after the change; the current count while there is no amount.
    qint64 result() const;
    QString preview() const { return ammoAdjustPreview(current_, mode_, amount()); }

private:
    qint64 current_;
    AmmoAdjustMode mode_;
    QString amountText_;
    bool saving_ = false;
};

} // namespace ui
