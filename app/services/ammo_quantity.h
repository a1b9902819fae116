#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"

#include <QCoroTask>

namespace services {

// Stores the lot's new count (never below 0) and nothing else; the lot's history records the
// change in the same transaction.
QCoro::Task<> setAmmoQuantity(data::SharedDatabase database, data::Record lot, qint64 quantity);

} // namespace services
