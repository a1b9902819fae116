/*
 * Gives typed access to the rows of "documents". The getters take keys such as fileName for the
 * column file_name, and their return types follow the declaration: a plain type where the column
 * may not be empty, std::optional where it may.
 */
#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "documents".
const TableDeclaration& documentsTable();

// One stored row of "documents".
class ItemDocument : public SyncTableRow<ItemDocument, &documentsTable> {
public:
    using SyncTableRow::SyncTableRow;

    QString itemType() const { return text(QStringLiteral("itemType")); }
    QString itemId() const { return text(QStringLiteral("itemId")); }
    QString fileName() const { return text(QStringLiteral("fileName")); }
    // Plain text although a label need not be given, because the column has a default.
    QString label() const { return text(QStringLiteral("label")); }
    std::optional<QString> mimeType() const { return optionalText(QStringLiteral("mimeType")); }
    std::optional<QString> originalName() const { return optionalText(QStringLiteral("originalName")); }
    std::optional<QString> linkedTo() const { return optionalText(QStringLiteral("linkedTo")); }
    std::optional<QString> notes() const { return optionalText(QStringLiteral("notes")); }
    bool inReport() const { return boolean(QStringLiteral("inReport")); }
};

} // namespace data
