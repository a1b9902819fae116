#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/models/home_layout.h"
#include "app/util/clock.h"

#include <QCoroTask>

#include <memory>

namespace models {

// The home layout, kept as text in the collection's settings under kHomeLayoutKey.
// The live layout: decoded at once (a missing or unreadable value gives the standard layout)
// and again after every write to the settings.
std::unique_ptr<data::LiveQuery<HomeLayout>> watchHomeLayout(data::AppDatabase& database, QObject* parent = nullptr);
// Stores the layout normalized and encoded.
QCoro::Task<> saveHomeLayout(data::SharedDatabase database, HomeLayout layout, Clock clock = systemClock());

} // namespace models
