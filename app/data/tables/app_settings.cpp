/*
 * Declares the key and value table "app_settings" and builds its insert records. Its primary key
 * is key, so updateById takes the setting's key as the id.
 */
#include "app/data/tables/app_settings.h"

namespace data {

const TableDeclaration& appSettingsTable()
{
    // With no column groups, the table has no id or createdAt and has to declare its updated_at
    // itself.
    static const TableDeclaration table(
        {QStringLiteral("app_settings"), QStringLiteral("AppSetting"), QStringLiteral("AppSettingsCompanion"), QStringLiteral("key")},
        {},
        {
            requiredText(QStringLiteral("key")),
            requiredText(QStringLiteral("value")),
            requiredDateTime(QStringLiteral("updated_at")),
        });
    return table;
}

InsertRecord AppSettingsCompanion::insert(const QString& key, const QString& value, DateTimeValue updatedAt)
{
    InsertRecord record(appSettingsTable());
    record.set(QStringLiteral("key"), key)
        .set(QStringLiteral("value"), value)
        .set(QStringLiteral("updatedAt"), updatedAt);
    return record;
}

} // namespace data
