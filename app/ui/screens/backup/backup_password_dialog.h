#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

// Asks for a backup password in a dialog; with confirm, for a new one typed twice (at least 8
// characters). The password exactly as typed, or none when the dialog was cancelled.
QCoro::Task<std::optional<QString>> askBackupPassword(QWidget* context, bool confirm);

} // namespace ui
