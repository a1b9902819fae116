#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

// The sheet of jurisdictions with current marked: the chosen code, the empty text for "Not
// set", or none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> pickHomeState(QWidget* context, std::optional<QString> current);

// Lets the user choose the home jurisdiction and stores the choice in the AppState above
// context; a dismissed sheet changes nothing, and a choice that cannot be stored leaves the
// stored one in force and says so.
QCoro::Task<> chooseHomeState(QWidget* context);

} // namespace ui
