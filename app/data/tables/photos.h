/*
 * Gives typed access to the rows of "photos", reading each field by key through the base class. An
 * item is identified by itemType and itemId together.
 */
#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "photos".
const TableDeclaration& photosTable();

// One stored row of "photos".
class Photo : public SyncTableRow<Photo, &photosTable> {
public:
    using SyncTableRow::SyncTableRow;

    QString itemType() const { return text(QStringLiteral("itemType")); }
    QString itemId() const { return text(QStringLiteral("itemId")); }
    QString fileName() const { return text(QStringLiteral("fileName")); }
    // The flags are plain bools: their columns are not optional, so there is no unset state to
    // handle.
    bool isCover() const { return boolean(QStringLiteral("isCover")); }
    bool isSerial() const { return boolean(QStringLiteral("isSerial")); }
    std::optional<QString> caption() const { return optionalText(QStringLiteral("caption")); }
    bool inReport() const { return boolean(QStringLiteral("inReport")); }
};

} // namespace data
