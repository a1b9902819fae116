/*
 * Saves a change record of just two fields, the id and the count, so the other values in the
 * caller's copy are not sent.
 */
#include "app/services/ammo_quantity.h"

#include "app/models/item_kind.h"

#include <algorithm>

namespace services {

QCoro::Task<> setAmmoQuantity(data::SharedDatabase database, data::Record lot, qint64 quantity)
{
    const data::SyncRepository repo = models::ammoKind().repo(*database);
    data::Record change;
    change.set(QStringLiteral("id"), lot.value(QStringLiteral("id")));
    change.set(QStringLiteral("quantity"), std::max<qint64>(quantity, 0));
    co_await repo.save(change);
}

} // namespace services
