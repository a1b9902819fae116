#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "photos".
const TableDeclaration& photosTable();

// One stored row of "photos".
class Photo : public TableRow<Photo, &photosTable> {
public:
    using TableRow::TableRow;

    QString id() const { return text(QStringLiteral("id")); }
    DateTimeValue createdAt() const { return dateTime(QStringLiteral("createdAt")); }
    DateTimeValue updatedAt() const { return dateTime(QStringLiteral("updatedAt")); }
    bool deleted() const { return boolean(QStringLiteral("deleted")); }
    QString itemType() const { return text(QStringLiteral("itemType")); }
    QString itemId() const { return text(QStringLiteral("itemId")); }
    QString fileName() const { return text(QStringLiteral("fileName")); }
    bool isCover() const { return boolean(QStringLiteral("isCover")); }
    bool isSerial() const { return boolean(QStringLiteral("isSerial")); }
    std::optional<QString> caption() const { return optionalText(QStringLiteral("caption")); }
    bool inReport() const { return boolean(QStringLiteral("inReport")); }
};

} // namespace data
