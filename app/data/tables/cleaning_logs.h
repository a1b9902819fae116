#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "cleaning_logs".
const TableDeclaration& cleaningLogsTable();

// One stored row of "cleaning_logs".
class CleaningLog : public TableRow<CleaningLog, &cleaningLogsTable> {
public:
    using TableRow::TableRow;

    QString id() const { return text(QStringLiteral("id")); }
    DateTimeValue createdAt() const { return dateTime(QStringLiteral("createdAt")); }
    DateTimeValue updatedAt() const { return dateTime(QStringLiteral("updatedAt")); }
    bool deleted() const { return boolean(QStringLiteral("deleted")); }
    QString itemType() const { return text(QStringLiteral("itemType")); }
    QString itemId() const { return text(QStringLiteral("itemId")); }
    DateTimeValue cleanedAt() const { return dateTime(QStringLiteral("cleanedAt")); }
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
};

} // namespace data
