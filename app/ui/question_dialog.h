#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace ui {

// A dialog with a title, an optional text and two buttons; true only when the user presses the
// confirming one (the other button, Escape or a click beside the dialog give false).
QCoro::Task<bool> askQuestion(QWidget* context, QString title, QString text, QString declineLabel,
                              QString confirmLabel);

} // namespace ui
