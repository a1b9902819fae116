#pragma once

#include "app/data/app_database.h"
#include "app/data/date_time_value.h"
#include "app/services/box_scan.h"
#include "app/services/scan_passes.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The barcode memory: what each scanned box barcode stood for, kept with the collection in the
// setting "ammo_barcodes" as one compact JSON object. Its members are the barcodes (the raw text
// the reader gave) in the order they were first remembered; each value is the box scan's JSON,
// followed by "lotId" when the barcode is tied to a lot. An unreadable memory reads as empty.
namespace services {

// The settings key of the barcode memory.
inline const QString kAmmoBarcodesKey = QStringLiteral("ammo_barcodes");

// Stores the entry for the barcode, replacing any earlier one whole (so an entry remembered
// without a lot id loses the lot id it had).
QCoro::Task<> rememberBarcode(data::SharedDatabase database, QString barcode, BoxScan scan,
                              std::optional<QString> lotId = std::nullopt, Clock clock = systemClock());
// The remembered scan of the barcode; none when there is no entry. Throws data::TypeError when
// the entry holds a value of the wrong JSON type.
QCoro::Task<std::optional<BoxScan>> recallBarcode(data::SharedDatabase database, QString barcode);
// The lot remembered for the barcode; none when there is none.
QCoro::Task<std::optional<QString>> recallBarcodeLot(data::SharedDatabase database, QString barcode);
// Remembers what the passes read for their barcode: newly read values win, remembered ones fill
// gaps, and a remembered lot id is kept (else the passes' lot id is taken). Gives false and
// writes nothing when the passes hold no barcode or read nothing.
QCoro::Task<bool> rememberScanPasses(data::SharedDatabase database, ScanPasses passes, Clock clock = systemClock());

// The same as rememberBarcode on the worker's connection.
void rememberBarcodeOn(data::Connection& connection, const QString& barcode, const BoxScan& scan,
                       const std::optional<QString>& lotId, const data::DateTimeValue& now);
// Moves remembered barcodes from one lot to another and gives the barcodes it moved, in stored
// order. With onlyKeys, only those of them that still name fromId move; without, every barcode
// of fromId. Writes the memory back only when something moved. Runs on the worker's connection
// (inside the caller's transaction, if any).
QStringList repointBarcodesOn(data::Connection& connection, const QString& fromId, const QString& toId,
                              const std::optional<QStringList>& onlyKeys, const data::DateTimeValue& now);

} // namespace services
