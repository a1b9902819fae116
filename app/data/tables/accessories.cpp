/*
 * Declares the columns of "accessories" once for the whole program; rows, checks and statements
 * are driven by this declaration. Shared columns come from the column groups, among them the
 * primary key id, which the own columns do not list.
 */
#include "app/data/tables/accessories.h"

namespace data {

const TableDeclaration& accessoriesTable()
{
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // link columns are optional one by one: the declaration itself does not tie linked_item_type
    // to linked_item_id.
    static const TableDeclaration table(
        {QStringLiteral("accessories"), QStringLiteral("Accessory"), QStringLiteral("AccessoriesCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync, ColumnGroup::ItemV5, ColumnGroup::AcquisitionV5, ColumnGroup::ConditionV5, ColumnGroup::EstateV8, ColumnGroup::RecordV12},
        {
            textWithDefault(QStringLiteral("name"), QString()),
            optionalText(QStringLiteral("category")),
            optionalText(QStringLiteral("make")),
            optionalText(QStringLiteral("model")),
            optionalText(QStringLiteral("serial_number")),
            optionalText(QStringLiteral("purchase_place")),
            optionalDateTime(QStringLiteral("purchase_date")),
            optionalInteger(QStringLiteral("purchase_price_cents")),
            optionalText(QStringLiteral("notes")),
            optionalInteger(QStringLiteral("manufacture_year")),
            integerWithDefault(QStringLiteral("quantity"), 1),
            optionalText(QStringLiteral("linked_item_type")),
            optionalText(QStringLiteral("linked_item_id")),
            optionalText(QStringLiteral("link_status")),
            optionalText(QStringLiteral("link_location")),
        });
    return table;
}

} // namespace data
