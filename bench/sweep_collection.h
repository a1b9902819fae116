#pragma once

#include "app/data/shared_database.h"

#include <QString>

class AppState;

namespace bench::sweep {

// The serial numbers and names by which the sweep finds the items it opens in the collection
// that fillCollection made.
inline const QString kLoggedSerial = QStringLiteral("SWEEP-LOGBOOK");
inline const QString kPhotographedSerial = QStringLiteral("SWEEP-PHOTOS");
inline const QString kTrustName = QStringLiteral("Whitfield Family Trust");

// A collector's collection of `items` items, written on the database worker in one transaction:
// firearms of many makes (a few common, a long tail), thousands of distinct models and a
// realistic mix of types and calibres, with some of every other kind (suppressors, bows,
// accessories, ammunition lots with some low on stock); one in thirty archived; a trust holding
// one in sixty of the items; one firearm with a long round log (one entry per thirty items) and
// some items due for cleaning. Then photos and documents on a few items, through the stores as
// the program adds them. Throws when a write fails.
void fillCollection(AppState& state, int items);

} // namespace bench::sweep
