#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace ui {

// How grave the confirmed action is: a destructive question shows a warning icon in the error
// colour above its title and draws its confirming button in the error colours.
enum class QuestionTone { plain, destructive };

// A dialog with a title, an optional text and two buttons; true only when the user presses the
// confirming one (the other button, Escape or a click beside the dialog give false).
QCoro::Task<bool> askQuestion(QWidget* context, QString title, QString text, QString declineLabel,
                              QString confirmLabel, QuestionTone tone = QuestionTone::plain);

} // namespace ui
