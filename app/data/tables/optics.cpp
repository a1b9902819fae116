/*
 * Declares "optics" with its purchase details as own columns; of the column groups it takes Sync
 * alone.
 */
#include "app/data/tables/optics.h"

namespace data {

const TableDeclaration& opticsTable()
{
    // make and model fall back to a default text, so they are not NULL when left out. The other
    // own columns are optional and stay empty.
    static const TableDeclaration table(
        {QStringLiteral("optics"), QStringLiteral("Optic"), QStringLiteral("OpticsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            textWithDefault(QStringLiteral("make"), QString()),
            textWithDefault(QStringLiteral("model"), QString()),
            optionalText(QStringLiteral("serial_number")),
            optionalText(QStringLiteral("purchase_place")),
            optionalDateTime(QStringLiteral("purchase_date")),
            optionalInteger(QStringLiteral("purchase_price_cents")),
            optionalText(QStringLiteral("notes")),
            optionalInteger(QStringLiteral("manufacture_year")),
        });
    return table;
}

} // namespace data
