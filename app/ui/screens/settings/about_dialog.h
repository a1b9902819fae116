#pragma once

#include <QCoroTask>

class QWidget;

namespace ui {

// The about box: the application's name, its version and "View licenses", which opens the page
// of the licences registered for what the application ships.
QCoro::Task<> showAboutDialog(QWidget* context);

} // namespace ui
