#pragma once

#include "app/data/insert_record.h"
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

// The insert record of "app_settings": insert() gives every column that may not be empty and has no
// default; the others stay absent.
struct AppSettingsCompanion {
    static InsertRecord insert(const QString& key, const QString& value, DateTimeValue updatedAt);
};

} // namespace data
