#pragma once

#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <optional>

namespace data {

// The table "app_settings".
const TableDeclaration& appSettingsTable();

// One stored row of "app_settings".
class AppSetting : public TableRow<AppSetting, &appSettingsTable> {
public:
    using TableRow::TableRow;

    QString key() const { return text(QStringLiteral("key")); }
    QString value() const { return text(QStringLiteral("value")); }
    DateTimeValue updatedAt() const { return dateTime(QStringLiteral("updatedAt")); }
};

} // namespace data
