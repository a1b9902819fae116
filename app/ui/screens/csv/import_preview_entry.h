#pragma once

#include "app/services/csv/import_plan.h"

#include <QString>

namespace ui {

// What the import preview shows for one planned row: the action, "Row N" and the record's title,
// the action's label with the row's messages, and whether it carries the marks of guessed and
// filled-in values.
struct ImportPreviewEntry {
    int rowNumber = 0;
    services::csv::ImportAction action = services::csv::ImportAction::blank;
    QString title;
    QString detail; // empty: no line under the title
    bool inferred = false;
    bool filled = false;
    bool operator==(const ImportPreviewEntry&) const = default;
};

ImportPreviewEntry previewEntry(const QString& recordTitle, const services::csv::ImportRow& row);

} // namespace ui
