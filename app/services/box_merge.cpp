#include "app/services/box_merge.h"

#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"

namespace services {

QString BoxMerge::message() const
{
    return QStringLiteral("Added ") + QString::number(count) + QLatin1Char(' ') + models::ammoUnit(lot)
        + QStringLiteral(" to ") + models::ammoKind().titleOf(lot);
}

} // namespace services
