/*
 * Declares the "suppressors" table as one constant object: its names, the column groups it shares
 * with other declarations and its own columns. The row class takes this function's address as a
 * template argument, so rows and table work from the same declaration.
 */
#include "app/data/tables/suppressors.h"

namespace data {

const TableDeclaration& suppressorsTable()
{
    // Built on the first call, once even if threads arrive together, so it doesn't depend on the
    // initialisation order of globals. Later calls return the same object. Of its own columns only
    // make and model carry a default; the others are optional.
    static const TableDeclaration table(
        {QStringLiteral("suppressors"), QStringLiteral("Suppressor"), QStringLiteral("SuppressorsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync, ColumnGroup::ItemV5, ColumnGroup::AcquisitionV5, ColumnGroup::ConditionV5, ColumnGroup::EstateV8, ColumnGroup::RecordV12, ColumnGroup::NfaV14},
        {
            textWithDefault(QStringLiteral("make"), QString()),
            textWithDefault(QStringLiteral("model"), QString()),
            optionalText(QStringLiteral("serial_number")),
            optionalText(QStringLiteral("caliber")),
            optionalText(QStringLiteral("tax_stamp_number")),
            optionalText(QStringLiteral("purchase_place")),
            optionalDateTime(QStringLiteral("purchase_date")),
            optionalInteger(QStringLiteral("purchase_price_cents")),
            optionalInteger(QStringLiteral("round_count")),
            optionalDateTime(QStringLiteral("last_cleaned_date")),
            optionalText(QStringLiteral("notes")),
            optionalInteger(QStringLiteral("manufacture_year")),
            optionalInteger(QStringLiteral("cleaning_interval_days")),
            optionalText(QStringLiteral("suppressor_type")),
            optionalText(QStringLiteral("tax_stamp_serial")),
            optionalText(QStringLiteral("registered_to")),
            optionalText(QStringLiteral("trust_id")),
        });
    return table;
}

} // namespace data
