#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "optics".
const TableDeclaration& opticsTable();

// One stored row of "optics".
class Optic : public TableRow<Optic, &opticsTable> {
public:
    using TableRow::TableRow;

    QString id() const { return text(QStringLiteral("id")); }
    DateTimeValue createdAt() const { return dateTime(QStringLiteral("createdAt")); }
    DateTimeValue updatedAt() const { return dateTime(QStringLiteral("updatedAt")); }
    bool deleted() const { return boolean(QStringLiteral("deleted")); }
    QString make() const { return text(QStringLiteral("make")); }
    QString model() const { return text(QStringLiteral("model")); }
    std::optional<QString> serialNumber() const { return optionalText(QStringLiteral("serialNumber")); }
    std::optional<QString> purchasePlace() const { return optionalText(QStringLiteral("purchasePlace")); }
    std::optional<DateTimeValue> purchaseDate() const { return optionalDateTime(QStringLiteral("purchaseDate")); }
    std::optional<qint64> purchasePriceCents() const { return optionalInteger(QStringLiteral("purchasePriceCents")); }
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
    std::optional<qint64> manufactureYear() const { return optionalInteger(QStringLiteral("manufactureYear")); }
};

} // namespace data
