#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

// A dialog asking for a PIN under the given heading: the text confirmed with "OK" or Enter (as
// typed, possibly empty), or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askForPin(QWidget* context, QString title);

} // namespace ui
