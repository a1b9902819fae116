#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class AppState;

namespace ui {

// Hands a finished file (a CSV export) to the user through the own save dialog, suggesting the
// file name, with the idle lock held off while the dialog is open. No host of this build has a
// share sheet, so `share` saves through the save dialog as well. True when the file was saved,
// false when the dialog was cancelled (nothing is written then). A failed write raises
// FileSystemError and leaves a file the user chose to replace untouched.
QCoro::Task<bool> saveOrShareFile(AppState& app, QString fileName, QByteArray bytes, bool share);

} // namespace ui
