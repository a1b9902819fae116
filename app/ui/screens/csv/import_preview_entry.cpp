/*
 * Turns one planned import row into the texts and flags that the preview's model serves.
 */
#include "app/ui/screens/csv/import_preview_entry.h"

#include "app/ui/screens/csv/import_action_look.h"

#include <QStringList>

namespace ui {

using services::csv::ImportAction;
using services::csv::ImportRow;

ImportPreviewEntry previewEntry(const QString& recordTitle, const ImportRow& row)
{
    ImportPreviewEntry entry;
    entry.rowNumber = row.rowNumber;
    entry.action = row.action;
    entry.title = QStringLiteral("Row %1").arg(row.rowNumber);
    // Skipped and blank rows show their number alone: "Row 7", not "Row 7: " and a title.
    if (row.action != ImportAction::skipped && row.action != ImportAction::blank)
        entry.title += QStringLiteral(": ") + recordTitle;
    QStringList details = row.messages;
    // A blank row gets no label, so without messages its detail stays empty.
    if (row.action != ImportAction::blank)
        details.prepend(importActionLook(row.action).label);
    entry.detail = details.join(QStringLiteral(" • "));
    entry.inferred = !row.inferred.isEmpty();
    entry.filled = !row.filledFromAbove.isEmpty();
    return entry;
}

} // namespace ui
