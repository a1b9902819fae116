/*
 * Declares "cleaning_logs", whose entries name the cleaned item by type and id together. Both are
 * plain required text, with no reference to another table declared here.
 */
#include "app/data/tables/cleaning_logs.h"

namespace data {

const TableDeclaration& cleaningLogsTable()
{
    static const TableDeclaration table(
        {QStringLiteral("cleaning_logs"), QStringLiteral("CleaningLog"), QStringLiteral("CleaningLogsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            requiredText(QStringLiteral("item_type")),
            requiredText(QStringLiteral("item_id")),
            requiredDateTime(QStringLiteral("cleaned_at")),
            optionalText(QStringLiteral("notes")),
        });
    return table;
}

} // namespace data
