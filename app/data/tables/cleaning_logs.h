/*
 * Gives typed access to the rows of "cleaning_logs", each getter reading one field by its key. The
 * id and the other shared fields are left to SyncTableRow.
 */
#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "cleaning_logs".
const TableDeclaration& cleaningLogsTable();

// One stored row of "cleaning_logs".
class CleaningLog : public SyncTableRow<CleaningLog, &cleaningLogsTable> {
public:
    using SyncTableRow::SyncTableRow;

    QString itemType() const { return text(QStringLiteral("itemType")); }
    QString itemId() const { return text(QStringLiteral("itemId")); }
    DateTimeValue cleanedAt() const { return dateTime(QStringLiteral("cleanedAt")); }
    // The one field declared optional, so the caller has to handle its absence.
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
};

} // namespace data
