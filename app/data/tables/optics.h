/*
 * Gives typed access to the rows of "optics". A getter's return type has to match the column's
 * declaration in the table: changing a column between optional and required means changing its
 * getter too.
 */
#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "optics".
const TableDeclaration& opticsTable();

// One stored row of "optics".
class Optic : public SyncTableRow<Optic, &opticsTable> {
public:
    using SyncTableRow::SyncTableRow;

    QString make() const { return text(QStringLiteral("make")); }
    QString model() const { return text(QStringLiteral("model")); }
    std::optional<QString> serialNumber() const { return optionalText(QStringLiteral("serialNumber")); }
    std::optional<QString> purchasePlace() const { return optionalText(QStringLiteral("purchasePlace")); }
    std::optional<DateTimeValue> purchaseDate() const { return optionalDateTime(QStringLiteral("purchaseDate")); }
    // Whole cents, so 199.99 reads as 19999; an unknown price is an empty optional and not 0.
    std::optional<qint64> purchasePriceCents() const { return optionalInteger(QStringLiteral("purchasePriceCents")); }
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
    std::optional<qint64> manufactureYear() const { return optionalInteger(QStringLiteral("manufactureYear")); }
};

} // namespace data
