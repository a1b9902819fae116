#pragma once

#include "app/data/insert_record.h"
#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "ammo_changes".
const TableDeclaration& ammoChangesTable();

// One stored row of "ammo_changes".
class AmmoChange : public SyncTableRow<AmmoChange, &ammoChangesTable> {
public:
    using SyncTableRow::SyncTableRow;

    QString lotId() const { return text(QStringLiteral("lotId")); }
    DateTimeValue changedAt() const { return dateTime(QStringLiteral("changedAt")); }
    qint64 delta() const { return integer(QStringLiteral("delta")); }
    qint64 quantityAfter() const { return integer(QStringLiteral("quantityAfter")); }
    std::optional<QString> reason() const { return optionalText(QStringLiteral("reason")); }
};

// The insert record of "ammo_changes": insert() gives every column that may not be empty and has no
// default; the others stay absent. Reason may be given afterwards with set().
struct AmmoChangesCompanion {
    static InsertRecord insert(const QString& id, DateTimeValue createdAt, DateTimeValue updatedAt, const QString& lotId, DateTimeValue changedAt, qint64 delta, qint64 quantityAfter);
};

} // namespace data
