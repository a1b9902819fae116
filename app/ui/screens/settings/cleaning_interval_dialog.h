#pragma once

#include <QCoroTask>

#include <optional>

class QWidget;

namespace ui {

// Asks for the default number of days between cleanings, starting from current: the number
// saved (1 to 3650), or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<int>> askCleaningInterval(QWidget* context, int current);

} // namespace ui
