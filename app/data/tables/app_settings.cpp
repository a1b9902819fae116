#include "app/data/tables/app_settings.h"

namespace data {

const TableDeclaration& appSettingsTable()
{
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

} // namespace data
