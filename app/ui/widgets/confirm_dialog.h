#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace ui {

// A dialog with a title, a scrolling text and two buttons: true when the user pressed the
// second (Enter presses it too), false for the first, Escape or a click beside the dialog.
QCoro::Task<bool> confirmDialog(QWidget* context, QString title, QString text, QString noLabel, QString yesLabel,
                                QString objectName);

} // namespace ui
