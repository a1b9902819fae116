#pragma once

#include <memory>

namespace data {

class AppDatabase;

// The open database as AppState holds it. A coroutine that uses the database after suspending
// takes it this way, never by reference: AppState lets its database go when start-up runs again,
// and the task keeps it alive until it is done (its later jobs then fail on the closed worker).
using SharedDatabase = std::shared_ptr<AppDatabase>;

} // namespace data
