#pragma once

#include "app/data/connection.h"

namespace data {

// Moves every firearm of an archery type (bow, crossbow, ...) into bows, with its photos,
// documents, cleaning logs and round logs: the bow takes every column the two tables share, bow
// type "Crossbow" for a crossbow, and notes that keep the firearm-only facts. A firearm whose id
// a bow already has moves under a fresh id, its attachments with it, so no record is dropped.
// Then tiles of the stored home layout that showed archery firearms show bows. Runs inside the
// caller's transaction (the upgrade to version 7, a restore, a CSV import).
void convertArcheryToBows(Connection& connection);

} // namespace data
