/*
 * Picks an icon by comparing the kind's id with a few known ones; a kind without a case of its own
 * gets the build icon.
 */
#include "app/ui/screens/csv/kind_icon.h"

#include "app/models/item_kind.h"

namespace ui {

Icon kindIcon(const models::ItemKind& kind)
{
    if (kind.id() == QLatin1String("firearm"))
        return Icon::gpsFixed;
    if (kind.id() == QLatin1String("suppressor"))
        return Icon::blurLinear;
    if (kind.id() == QLatin1String("bow"))
        return Icon::navigation;
    if (kind.id() == QLatin1String("ammo"))
        return Icon::inventory;
    return Icon::build;
}

} // namespace ui
