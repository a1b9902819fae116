#pragma once

#include "app/data/record.h"
#include "app/util/clock.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Small pure functions over one item record map: the predicates that decide whether a
// conditional field applies, the units and one-line details of ammunition lots, condition grades
// and the condition summary, and the year and ounce checks of the item form. They never touch
// the database. An absent key reads as empty; comparisons are exact unless a rule trims or
// lower-cases. Where a function reads a value as text (or as a whole number), a present value of
// another kind is a programming error and throws data::TypeError.
namespace models {

// The separator of display parts in subtitles and details: a blank, a bullet and a blank.
inline const QString kPartSeparator = QStringLiteral(" \u2022 ");

// dispositionReason, trimmed and lower-cased, is "lost" or "stolen".
bool isLostOrStolen(const data::Record& record);
// registeredTo equals "Trust".
bool isTrustOwned(const data::Record& record);
// registeredTo equals "Corporation".
bool isCorporationOwned(const data::Record& record);
// linkedItemId is a text of at least one character (not trimmed).
bool isLinked(const data::Record& record);
// isLinked, and linkStatus equals "Stored separately".
bool isStoredSeparately(const data::Record& record);
// lotType is absent or empty after trimming.
bool isCartridgeLot(const data::Record& record);
// A cartridge lot whose caliber names a shotgun gauge (isGaugeCaliber).
bool isShotgunLot(const data::Record& record);
// favorite is true.
bool isFavoriteLot(const data::Record& record);
// lowStockThreshold is present and not smaller than the quantity (absent quantity counts 0).
bool isLowStock(const data::Record& record);
// antique is true, or manufactureYear read as a whole number is at most 1898.
bool isAntique(const data::Record& record);

// A text naming a shotgun gauge or the .410 bore: "12 gauge", "20ga", "410 bore", ".410".
bool isGaugeCaliber(const data::Value& value);

// "arrows", "bolts", "rounds" (cartridge lots) or "pieces".
QString ammoUnit(const data::Record& record);
// "rds" for rounds, "pcs" for pieces, otherwise the unit itself.
QString ammoUnitShort(const data::Record& record);
// quantity, or 1 when absent.
qint64 accessoryQuantity(const data::Record& record);

// The display parts joined: absent and blank values are dropped, the rest trimmed.
QString join(const std::vector<data::Value>& values, const QString& separator = QStringLiteral(" "));
// "SN " followed by the trimmed serial number; empty when that is blank.
data::Value sn(const data::Value& value);
// The one-line details of an ammunition lot, parts joined by " • ".
QString ammoDetails(const data::Record& record, bool withCount = false);

// The grades the condition field offers: the antique grades for an antique record.
QStringList conditionChoicesFor(const data::Record& record);
// One line about the record's condition for the reports; none when nothing applies.
std::optional<QString> conditionSummary(const data::Record& record);

// The check of a year field: none when valid (also for blank text), else the message.
std::optional<QString> validateYear(const QString& text, const Clock& clock = systemClock());
// The shot weight in ounces of text such as "1 1/8", "1-1/8 oz", "9/8" or "1.125 ounces";
// none when empty, malformed or not above 0.
std::optional<double> parseOunces(const QString& text);

// The value under key as text; none when absent or empty. Throws data::TypeError for another kind.
std::optional<QString> textOf(const data::Record& record, const QString& key);
// The value under key as a whole number; none when absent or empty. Throws data::TypeError for
// another kind.
std::optional<qint64> integerOf(const data::Record& record, const QString& key);

} // namespace models
