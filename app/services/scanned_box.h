#pragma once

#include "app/data/app_database.h"
#include "app/data/repository.h"
#include "app/services/box_merge.h"
#include "app/services/box_scan.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Finding the lot a scanned box belongs to and adding the box to it.
namespace services {

// The active cartridge lot that the scanned box belongs to: the lot remembered for its barcode
// when it is still active, else, when the scan names a brand and a calibre, the first lot whose
// brand, calibre and load agree (trimmed, ignoring case; a scan without a load matches only lots
// without one) and whose grain agrees unless either side lacks it. None otherwise.
std::optional<data::Record> findMatchingLot(const data::RecordList& lots, const BoxScan& scan,
                                            const std::optional<QString>& rememberedLotId = std::nullopt);

// Adds the scanned count to the matching active lot (a history row without a reason) and, when
// a barcode is given, remembers it for that lot. None, and nothing written, without a match or
// without a count above 0.
QCoro::Task<std::optional<BoxMerge>> mergeScannedBox(data::SharedDatabase database, BoxScan scan,
                                                     std::optional<QString> barcode = std::nullopt,
                                                     std::optional<QString> rememberedLotId = std::nullopt,
                                                     Clock clock = systemClock());

} // namespace services
