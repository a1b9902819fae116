#pragma once

#include "app/data/record.h"
#include "app/services/round_log_service.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The questions of the round log, each a dialog inside the window. Only a confirming button
// answers; Cancel, Escape or a click beside the dialog give none.
namespace ui {

// "Return ammo to stock?": put rounds that leave an entry back into its lot, or count them fired.
QCoro::Task<std::optional<services::RoundLogStock>> askReturnToStock(QWidget* context, qint64 rounds,
                                                                     QString sourceLabel);
// "Already in stock": true for "Use lot", false for "Log without stock".
QCoro::Task<std::optional<bool>> askUseExistingLot(QWidget* context, data::Record lot);
// "Add to stock?": true for "Yes", false for "No".
QCoro::Task<std::optional<bool>> askAddNewAmmoToStock(QWidget* context);
// "Rounds on hand": how many rounds of the new lot there were before this use; never below rounds.
QCoro::Task<std::optional<qint64>> askNewAmmoOnHand(QWidget* context, qint64 rounds);

// "Delete this entry?": the plain confirmation of deleting an entry that returns nothing to stock;
// lotGone adds that the entry's lot was deleted. True only for "Delete".
QCoro::Task<bool> askDeleteRoundLogEntry(QWidget* context, qint64 rounds, bool lotGone);

} // namespace ui
