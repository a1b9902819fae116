#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

namespace ui {

// Awaits the storing of a device preference. When it fails, the error goes to the diagnostic
// log, restoring puts back in AppState the value it held before (its own failure ignored) and
// "Could not finish this action." is shown on the messenger of context taken before the wait.
// Answers whether the preference was stored.
QCoro::Task<bool> storePreference(QWidget* context, QCoro::Task<> storing, std::function<QCoro::Task<>()> restoring);

} // namespace ui
