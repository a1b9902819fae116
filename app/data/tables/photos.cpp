/*
 * Declares "photos", each row naming a file and the item it belongs to by type and id.
 */
#include "app/data/tables/photos.h"

namespace data {

const TableDeclaration& photosTable()
{
    // is_cover is a flag on each photo, so a rule of one cover per item would have to be kept by
    // the code that writes photos.
    static const TableDeclaration table(
        {QStringLiteral("photos"), QStringLiteral("Photo"), QStringLiteral("PhotosCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            requiredText(QStringLiteral("item_type")),
            requiredText(QStringLiteral("item_id")),
            requiredText(QStringLiteral("file_name")),
            boolean(QStringLiteral("is_cover")),
            boolean(QStringLiteral("is_serial")),
            optionalText(QStringLiteral("caption")),
            boolean(QStringLiteral("in_report")),
        });
    return table;
}

} // namespace data
