#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QString>

#include <optional>

// Whether calibre, brand and load names written differently mean the same thing (".380 Auto"
// and "9mm Kurz", "S&B" and "Sellier & Bellot", "Full Metal Jacket" and "FMJ"), and which lot
// best fits ammunition typed in by hand. The keys serve matching only and are never stored.
namespace services {

// The calibre key: the alias table's key for the squashed value (lower-case a-z and 0-9 only,
// "&" read as "and"), or the squashed value itself.
QString canonicalCaliber(const data::Value& value);
// Both calibres give the same key, and it is not empty.
bool sameCaliber(const data::Value& a, const data::Value& b);
// The same as canonicalCaliber with the load and the brand alias tables.
QString canonicalLoad(const data::Value& value);
QString canonicalBrand(const data::Value& value);

// The typed-in details (caliber, brand, load, lotNumber, grain) fit the lot: a cartridge lot of
// the same calibre and brand whose grain, load and lot number agree where both sides give one.
bool newAmmoMatchesLot(const data::Record& details, const data::Record& lot);
// The fitting lot that is not deleted with the most details known on both sides (a known grain
// outweighs a known load), then the larger stock, then the earlier one; none when none fits.
std::optional<data::Record> findMatchingLot(const data::Record& details, const data::RecordList& lots);

} // namespace services
