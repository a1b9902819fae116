/*
 * Decides whether newly entered ammunition belongs to a lot already on record, and picks the best
 * such lot. Free-text names are squashed to bare letters and digits and then looked up in alias
 * tables, so that different spellings compare as one key. newAmmoMatchesLot rejects lots that
 * contradict the entry; findMatchingLot ranks those left by how many details both sides state,
 * then by quantity.
 */
#include "app/services/ammo_match.h"

#include "app/data/record_keys.h"
#include "app/data/repository.h"
#include "app/models/record_helpers.h"

#include <QHash>

#include <initializer_list>
#include <utility>

namespace services {

namespace keys = data::keys;

namespace {

using data::Record;
using data::Value;

using AliasTable = QHash<QString, QString>;

// Each key maps to itself as well as to every name listed for it.
AliasTable groupedAliases(std::initializer_list<std::pair<const char*, std::initializer_list<const char*>>> groups)
{
    // The key's own entry is not needed for a lookup to succeed, since canonical falls back to the
    // squashed text, but it makes each group complete on its own.
    AliasTable table;
    for (const auto& [key, names] : groups) {
        table.insert(QString::fromLatin1(key), QString::fromLatin1(key));
        for (const char* name : names)
            table.insert(QString::fromLatin1(name), QString::fromLatin1(key));
    }
    return table;
}

const AliasTable& caliberAliases()
{
    // Names must be listed in squashed form or they are never found: "9 mm Luger" arrives as
    // "9mmluger" and gives "9mm", and ".40 S&W" arrives as "40sandw" and gives "40sw". A name may
    // stand in one group only, as a later insert would replace the earlier one. 223rem and 556nato
    // are separate groups, as are 308win and 762nato, so those pairs do not match each other.
    static const AliasTable table = groupedAliases({
        {"9mm", {"9mm", "9mmluger", "9luger", "9mmparabellum", "9mmpara", "9para", "9x19", "9x19mm", "9mmnato",
                 "9x19para", "9x19parabellum", "9mmx19"}},
        {"380acp", {"380", "380acp", "380auto", "9mmkurz", "9mmshort", "9x17", "9x17mm"}},
        {"45acp", {"45acp", "45auto"}},
        {"40sw", {"40sandw", "40sw", "40smithandwesson", "40smithwesson"}},
        {"10mm", {"10mm", "10mmauto"}},
        {"22lr", {"22lr", "22longrifle", "22"}},
        {"22wmr", {"22wmr", "22mag", "22magnum", "22winmag", "22winmagnum"}},
        {"38spl", {"38special", "38spl", "38sp"}},
        {"357mag", {"357magnum", "357mag"}},
        {"44mag", {"44magnum", "44mag", "44remmag", "44remingtonmagnum"}},
        {"357sig", {"357sig"}},
        {"25acp", {"25acp", "25auto"}},
        {"32acp", {"32acp", "32auto"}},
        {"223rem", {"223", "223rem", "223remington"}},
        {"556nato", {"556", "556nato", "556x45", "556x45mm", "556x45mmnato"}},
        {"308win", {"308", "308win", "308winchester"}},
        {"762nato", {"762nato", "762x51", "762x51mm", "762x51mmnato"}},
        {"762x39", {"762x39", "762x39mm"}},
        {"300blk", {"300blk", "300blackout", "300aac", "300aacblackout", "300aacblk"}},
        {"65cm", {"65creedmoor", "65cm", "65creed"}},
        {"3006", {"3006", "3006springfield", "3006sprg", "3006spfld"}},
        {"3030", {"3030", "3030win", "3030winchester"}},
        {"57x28", {"57x28", "57x28mm"}},
        {"12ga", {"12ga", "12gauge", "12g"}},
        {"20ga", {"20ga", "20gauge", "20g"}},
        {"410", {"410", "410bore", "410ga", "410gauge"}},
        {"28ga", {"28ga", "28gauge"}},
    });
    return table;
}

const AliasTable& loadAliases()
{
    // Only the long forms are listed. "FMJ" squashes to "fmj", is not in the table and stands for
    // itself, the same key that "Full Metal Jacket" reaches through its alias.
    static const AliasTable table{
        {"fullmetaljacket", "fmj"},     {"fmjrn", "fmj"},          {"fmjroundnose", "fmj"},
        {"roundnosefmj", "fmj"},        {"jacketedhollowpoint", "jhp"}, {"hollowpoint", "hp"},
        {"totalmetaljacket", "tmj"},    {"totalmetaljacketed", "tmj"}, {"softpoint", "sp"},
        {"jacketedsoftpoint", "jsp"},   {"leadroundnose", "lrn"},
    };
    return table;
}

const AliasTable& brandAliases()
{
    // Both "S&B" (squashed to "sandb") and "SB" lead to "sellierandbellot", which is also what
    // "Sellier & Bellot" squashes to without an alias.
    static const AliasTable table{
        {"sb", "sellierandbellot"},   {"sandb", "sellierandbellot"},      {"sellierbellot", "sellierandbellot"},
        {"ae", "americaneagle"},      {"federalamericaneagle", "americaneagle"}, {"ppu", "prvipartizan"},
        {"hornadyammo", "hornady"},   {"win", "winchester"},              {"rem", "remington"},
    };
    return table;
}

// Lower case, "&" read as "and", then only a-z and 0-9 kept.
QString squash(const Value& value)
{
    // The "&" has to be replaced before the filter below, which would drop it: "S&W" becomes
    // "sandw", not "sw".
    const QString lowered = value.toString().toLower().replace(QLatin1Char('&'), QStringLiteral("and"));
    QString squashed;
    squashed.reserve(lowered.size());
    for (const QChar c : lowered) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            squashed.append(c);
    }
    return squashed;
}

QString canonical(const AliasTable& table, const Value& value)
{
    const QString squashed = squash(value);
    // A name with no alias keeps its squashed form, so unlisted names still match when they differ
    // only in case, spaces or punctuation.
    return table.value(squashed, squashed);
}

const QString kBrand = QStringLiteral("brand");
const QString kLoad = QStringLiteral("load");
const QString kGrain = QStringLiteral("grain");
const QString kLotNumber = QStringLiteral("lotNumber");

} // namespace

QString canonicalCaliber(const Value& value)
{
    return canonical(caliberAliases(), value);
}

bool sameCaliber(const Value& a, const Value& b)
{
    const QString key = canonicalCaliber(a);
    // Two missing calibers both give an empty key; without the first test they would count as the
    // same.
    return !key.isEmpty() && key == canonicalCaliber(b);
}

QString canonicalLoad(const Value& value)
{
    return canonical(loadAliases(), value);
}

QString canonicalBrand(const Value& value)
{
    return canonical(brandAliases(), value);
}

bool newAmmoMatchesLot(const Record& details, const Record& lot)
{
    if (!models::isCartridgeLot(lot))
        return false;
    if (!sameCaliber(details.value(keys::caliber), lot.value(keys::caliber)))
        return false;
    // Brand is required like caliber: an entry without one matches no lot.
    const QString brand = canonicalBrand(details.value(kBrand));
    if (brand.isEmpty() || brand != canonicalBrand(lot.value(kBrand)))
        return false;
    const std::optional<qint64> grain = details.value(kGrain).wholeNumber();
    const std::optional<qint64> lotGrain = lot.value(kGrain).wholeNumber();
    // From here on a detail rules a lot out only if both sides state it and differ: 115 against
    // 124 grain is rejected, while 115 against a lot with no grain passes. Load and lot number
    // follow the same rule.
    if (grain && lotGrain && *grain != *lotGrain)
        return false;
    const QString load = canonicalLoad(details.value(kLoad));
    const QString lotLoad = canonicalLoad(lot.value(kLoad));
    if (!load.isEmpty() && !lotLoad.isEmpty() && load != lotLoad)
        return false;
    // Squashed as well, so "AB-12" and "ab 12" are the same lot number.
    const QString lotNumber = squash(details.value(kLotNumber));
    const QString lotLotNumber = squash(lot.value(kLotNumber));
    if (!lotNumber.isEmpty() && !lotLotNumber.isEmpty() && lotNumber != lotLotNumber)
        return false;
    return true;
}

std::optional<Record> findMatchingLot(const Record& details, const data::RecordList& lots)
{
    // Points into lots, which outlives the loop, so only the winner is copied, at the end.
    const Record* best = nullptr;
    int bestScore = -1;
    for (const Record& lot : lots) {
        if (data::isDeletedRow(lot) || !newAmmoMatchesLot(details, lot))
            continue;
        // Details stated on both sides already agree here, so the score tells how much of the
        // match is confirmed: grain 2, load 1, both 3. A lot confirmed by grain alone thus beats
        // one confirmed by load alone, whatever their quantities.
        int score = 0;
        if (details.value(kGrain).wholeNumber() && lot.value(kGrain).wholeNumber())
            score += 2;
        if (!canonicalLoad(details.value(kLoad)).isEmpty() && !canonicalLoad(lot.value(kLoad)).isEmpty())
            score += 1;
        // On equal scores the larger quantity wins; if that is equal too, the earlier lot in the
        // list stays.
        if (!best || score > bestScore || (score == bestScore && data::quantityOf(lot) > data::quantityOf(*best))) {
            best = &lot;
            bestScore = score;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace services
