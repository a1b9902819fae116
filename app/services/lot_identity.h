#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// When two ammunition lots describe the same product, which active lot a lot being saved
// duplicates, and which lots a lot may be merged into.
namespace services {

// Identity key to normalised value, for the identity fields that apply to the lot and are not
// blank.
using LotIdentity = QMap<QString, QString>;

// The sixteen identity keys in catalogue order: lotType, caliber, brand, model, load,
// shellLength, shotLoadType, slugType, shotSize, shotWeightOz, material, spine, arrowLength,
// headType, cuttingDiameter, grain.
const QStringList& lotIdentityKeys();

// The value's text trimmed, white-space runs as one blank, lower case; empty when absent.
QString normalizeLotValue(const data::Value& value);
// The identity of the lot.
LotIdentity lotIdentity(const data::Record& lot);
// The normalised lot types are equal (an empty lot type stands for a cartridge lot).
bool sameLotType(const data::Record& a, const data::Record& b);

// The active lot (of lots, neither deleted nor archived) that has the same identity as the lot
// being saved, the most recently updated one (the first among equal times); never the lot
// itself. None when the lot has no brand, or is a cartridge lot without a calibre.
std::optional<data::Record> findDuplicateLot(const data::RecordList& lots, const data::Record& lot);
// The active lots of the same lot type that the lot may be merged into: those of its calibre
// first, each group by lower-cased title.
data::RecordList mergeCandidates(const data::RecordList& lots, const data::Record& lot);

} // namespace services
