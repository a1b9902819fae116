/*
 * Declares the columns of "bows", with the columns it shares with other item tables, the primary
 * key id among them, coming from the column groups. The declaration is made on the first call and
 * the same object is returned from then on.
 */
#include "app/data/tables/bows.h"

namespace data {

const TableDeclaration& bowsTable()
{
    // draw_weight, draw_length and bow_length are text, so they do not compare as numbers in SQL,
    // while rated_speed_fps is an integer. The price is held in whole cents: 450.00 is stored as
    // 45000.
    static const TableDeclaration table(
        {QStringLiteral("bows"), QStringLiteral("Bow"), QStringLiteral("BowsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync, ColumnGroup::ItemV5, ColumnGroup::AcquisitionV5, ColumnGroup::ConditionV5, ColumnGroup::EstateV8, ColumnGroup::RecordV12},
        {
            textWithDefault(QStringLiteral("make"), QString()),
            textWithDefault(QStringLiteral("model"), QString()),
            optionalText(QStringLiteral("serial_number")),
            optionalText(QStringLiteral("bow_type")),
            optionalText(QStringLiteral("handedness")),
            optionalText(QStringLiteral("draw_weight")),
            optionalText(QStringLiteral("draw_length")),
            optionalText(QStringLiteral("bow_length")),
            optionalInteger(QStringLiteral("rated_speed_fps")),
            optionalText(QStringLiteral("purchase_place")),
            optionalDateTime(QStringLiteral("purchase_date")),
            optionalInteger(QStringLiteral("purchase_price_cents")),
            optionalInteger(QStringLiteral("manufacture_year")),
            optionalDateTime(QStringLiteral("last_used_date")),
            optionalDateTime(QStringLiteral("string_replaced_date")),
            optionalText(QStringLiteral("notes")),
        });
    return table;
}

} // namespace data
