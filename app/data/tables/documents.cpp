/*
 * Declares "documents", the files attached to items, each naming its item by type and id.
 */
#include "app/data/tables/documents.h"

namespace data {

const TableDeclaration& documentsTable()
{
    // file_name is required while original_name may be empty, so code that needs a name can rely
    // on the first alone. A missing label becomes the default text instead of NULL.
    static const TableDeclaration table(
        {QStringLiteral("documents"), QStringLiteral("ItemDocument"), QStringLiteral("DocumentsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            requiredText(QStringLiteral("item_type")),
            requiredText(QStringLiteral("item_id")),
            requiredText(QStringLiteral("file_name")),
            textWithDefault(QStringLiteral("label"), QString()),
            optionalText(QStringLiteral("mime_type")),
            optionalText(QStringLiteral("original_name")),
            optionalText(QStringLiteral("linked_to")),
            optionalText(QStringLiteral("notes")),
            boolean(QStringLiteral("in_report")),
        });
    return table;
}

} // namespace data
