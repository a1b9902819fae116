/*
 * Declares the "trusts" table and its row type, whose getters are typed reads by key.
 */
#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "trusts".
const TableDeclaration& trustsTable();

// One stored row of "trusts".
class GunTrust : public SyncTableRow<GunTrust, &trustsTable> {
public:
    using SyncTableRow::SyncTableRow;

    // Returned plain because the column has a default; the getters below can be empty.
    QString name() const { return text(QStringLiteral("name")); }
    // The key is trustDate, while the table declares the column as trust_date.
    std::optional<DateTimeValue> trustDate() const { return optionalDateTime(QStringLiteral("trustDate")); }
    std::optional<QString> trustees() const { return optionalText(QStringLiteral("trustees")); }
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
};

} // namespace data
