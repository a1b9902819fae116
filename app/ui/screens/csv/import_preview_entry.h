#pragma once

#include "app/services/csv/import_plan.h"

#include <QString>

class QWidget;

namespace ui {

// One row of the import preview: the action's icon, "Row N" and the record's title, the action's
// label with the row's messages, and the marks of guessed and filled-in values.
QWidget* previewEntry(const QString& recordTitle, const services::csv::ImportRow& row);

} // namespace ui
