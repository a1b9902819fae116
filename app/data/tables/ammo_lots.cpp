/*
 * Declares the columns of "ammo_lots", one table for lots of different kinds. Columns that suit
 * just some kinds, such as spine, fletching or shell_length, are optional, so a lot leaves empty
 * what does not apply to it.
 */
#include "app/data/tables/ammo_lots.h"

namespace data {

const TableDeclaration& ammoLotsTable()
{
    // A lot given without a quantity counts as 0, whereas low_stock_threshold has no default and
    // may stay empty. Sizes such as arrow_length and shot_weight_oz are text and keep the form
    // they were given in, but SQL then orders them as text, with "10" before "9". grain and
    // muzzle_velocity are integers and order by number; the velocity's unit is kept apart in
    // muzzle_velocity_unit.
    static const TableDeclaration table(
        {QStringLiteral("ammo_lots"), QStringLiteral("AmmoLot"), QStringLiteral("AmmoLotsCompanion"), QStringLiteral("id")},
        {ColumnGroup::Sync, ColumnGroup::ItemV5, ColumnGroup::EstateV8, ColumnGroup::RecordV12},
        {
            textWithDefault(QStringLiteral("caliber"), QString()),
            textWithDefault(QStringLiteral("brand"), QString()),
            optionalText(QStringLiteral("load")),
            optionalInteger(QStringLiteral("grain")),
            optionalText(QStringLiteral("lot_number")),
            integerWithDefault(QStringLiteral("quantity"), 0),
            optionalInteger(QStringLiteral("low_stock_threshold")),
            optionalText(QStringLiteral("notes")),
            optionalText(QStringLiteral("packaging")),
            optionalText(QStringLiteral("lot_type")),
            optionalText(QStringLiteral("model")),
            optionalText(QStringLiteral("material")),
            optionalText(QStringLiteral("spine")),
            optionalText(QStringLiteral("arrow_length")),
            optionalText(QStringLiteral("nock_type")),
            optionalText(QStringLiteral("fletching")),
            optionalText(QStringLiteral("head_type")),
            optionalText(QStringLiteral("cutting_diameter")),
            optionalText(QStringLiteral("shell_length")),
            optionalText(QStringLiteral("shot_load_type")),
            optionalText(QStringLiteral("shot_size")),
            optionalText(QStringLiteral("shot_weight_oz")),
            optionalText(QStringLiteral("slug_type")),
            boolean(QStringLiteral("favorite")),
            optionalInteger(QStringLiteral("muzzle_velocity")),
            optionalText(QStringLiteral("muzzle_velocity_unit")),
            optionalText(QStringLiteral("casing_type")),
        });
    return table;
}

} // namespace data
