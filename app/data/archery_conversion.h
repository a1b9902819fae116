#pragma once

#include "app/data/connection.h"

namespace data {

// Moves every firearm of an archery type into bows with its attachments, and adapts the stored
// home layout. Runs inside the caller's transaction.
void convertArcheryToBows(Connection& connection);

} // namespace data
