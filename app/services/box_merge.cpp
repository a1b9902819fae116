/*
 * Words the result of a merge for display, taking both unit and title from the lot stored in it.
 */
#include "app/services/box_merge.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/util/value_format.h"

namespace services {

QString BoxMerge::message() const
{
    return QStringLiteral("Added ") + formatInt(count) + QLatin1Char(' ') + models::ammoUnit(lot)
        + QStringLiteral(" to ") + models::ammoKind().titleOf(lot);
}

} // namespace services
