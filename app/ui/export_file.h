#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

class AppState;

namespace ui {

// Hands a finished file (a CSV export) to the user through the own save dialog, suggesting the
// file name, with the idle lock held off while the dialog is open. No host of this build has a
// share sheet, so `share` saves through the save dialog as well. Gives the path of the file
// written, where the user chose and under the name the user gave it, or none when the dialog was
// cancelled (nothing is written then). A failed write raises FileSystemError and leaves a file
// the user chose to replace untouched.
QCoro::Task<std::optional<QString>> saveOrShareFile(AppState& app, QString fileName, QByteArray bytes, bool share);

} // namespace ui
