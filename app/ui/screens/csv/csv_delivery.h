#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

// Offers a finished CSV file in a bottom sheet ("Save to a folder…" or "Share / send to…") and
// hands it over; says "Saved " and the name of the file written after a save, and one sentence
// when it failed.
// Dismissing the sheet writes nothing and says nothing.
QCoro::Task<> deliverCsvFile(QPointer<QWidget> screen, QString fileName, QByteArray bytes);

} // namespace ui
