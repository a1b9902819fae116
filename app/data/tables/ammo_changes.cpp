#include "app/data/tables/ammo_changes.h"

namespace data {

const TableDeclaration& ammoChangesTable()
{
    static const TableDeclaration table(
        {QStringLiteral("ammo_changes"), QStringLiteral("AmmoChange"), QStringLiteral("AmmoChangesCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            requiredText(QStringLiteral("lot_id")),
            requiredDateTime(QStringLiteral("changed_at")),
            requiredInteger(QStringLiteral("delta")),
            requiredInteger(QStringLiteral("quantity_after")),
            optionalText(QStringLiteral("reason")),
        });
    return table;
}

} // namespace data
