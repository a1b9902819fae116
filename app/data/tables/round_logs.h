#pragma once

#include "app/data/insert_record.h"
#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "round_logs".
const TableDeclaration& roundLogsTable();

// One stored row of "round_logs".
class RoundLog : public SyncTableRow<RoundLog, &roundLogsTable> {
public:
    using SyncTableRow::SyncTableRow;

    QString itemType() const { return text(QStringLiteral("itemType")); }
    QString itemId() const { return text(QStringLiteral("itemId")); }
    DateTimeValue usedOn() const { return dateTime(QStringLiteral("usedOn")); }
    qint64 rounds() const { return integer(QStringLiteral("rounds")); }
    std::optional<QString> lotId() const { return optionalText(QStringLiteral("lotId")); }
    QString sourceLabel() const { return text(QStringLiteral("sourceLabel")); }
    bool fromStock() const { return boolean(QStringLiteral("fromStock")); }
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
};

// The insert record of "round_logs": insert() gives every column that may not be empty and has no
// default; the others stay absent. LotId, sourceLabel, fromStock and notes may be given afterwards with set().
struct RoundLogsCompanion {
    static InsertRecord insert(const QString& id, DateTimeValue createdAt, DateTimeValue updatedAt, const QString& itemType, const QString& itemId, DateTimeValue usedOn, qint64 rounds);
};

} // namespace data
