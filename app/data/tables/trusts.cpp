/*
 * Builds the "trusts" declaration on the first call and returns that same object by reference
 * afterwards.
 */
#include "app/data/tables/trusts.h"

namespace data {

const TableDeclaration& trustsTable()
{
    // Only name carries a default; the other own columns are optional.
    static const TableDeclaration table(
        {QStringLiteral("trusts"), QStringLiteral("GunTrust"), QStringLiteral("TrustsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync},
        {
            textWithDefault(QStringLiteral("name"), QString()),
            optionalDateTime(QStringLiteral("trust_date")),
            optionalText(QStringLiteral("trustees")),
            optionalText(QStringLiteral("notes")),
        });
    return table;
}

} // namespace data
