#pragma once

#include "app/data/app_database.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/util/clock.h"

namespace services {

// The record repository of an item kind over the database, stamping times from the clock.
inline data::SyncRepository repositoryOf(const models::TableItemKind& kind, data::AppDatabase& database,
                                         Clock clock = systemClock())
{
    return data::SyncRepository(database, kind.table(database), kind.fromJson(), std::move(clock));
}

} // namespace services
