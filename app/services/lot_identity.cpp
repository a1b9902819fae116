/*
 * Decides whether two ammunition lots are the same product by comparing normalised field values.
 * lotIdentity reduces a lot to a map of the identity fields that apply to it and are filled in.
 * findDuplicateLot looks for an active lot with an equal map, while mergeCandidates asks only for
 * the same lot type and uses the calibre for ordering.
 */
#include "app/services/lot_identity.h"

#include "app/data/record_keys.h"
#include "app/models/field_catalogue.h"
#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"

#include <algorithm>

namespace services {

namespace keys = data::keys;

namespace {

using data::Record;
using data::Value;

// The record's id; none when absent or empty.
std::optional<QString> idOf(const Record& record)
{
    const QString id = record.value(keys::id).toString();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

qint64 updatedAtOf(const Record& record)
{
    return record.value(QStringLiteral("updatedAt")).integer().value_or(0);
}

} // namespace

const QStringList& lotIdentityKeys()
{
    static const QStringList keys{
        "lotType",  "caliber", "brand",       "model",    "load",        "shellLength",
        "shotLoadType", "slugType", "shotSize", "shotWeightOz", "material", "spine",
        "arrowLength", "headType", "cuttingDiameter", "grain",
    };
    return keys;
}

QString normalizeLotValue(const Value& value)
{
    if (value.isNull())
        return {};
    // "  Full   Metal " becomes "full metal", so spacing and case do not separate two lots.
    return value.toString().simplified().toLower();
}

LotIdentity lotIdentity(const Record& lot)
{
    LotIdentity identity;
    for (const models::FieldSpec* field : models::ammoFields()) {
        // A value left in a field that does not apply to this lot is ignored, so it cannot make
        // two equal lots differ.
        if (!lotIdentityKeys().contains(field->key) || !field->appliesTo(lot))
            continue;
        const QString value = normalizeLotValue(lot.value(field->key));
        if (!value.isEmpty())
            identity.insert(field->key, value);
    }
    return identity;
}

bool sameLotType(const Record& a, const Record& b)
{
    return normalizeLotValue(a.value(QStringLiteral("lotType"))) == normalizeLotValue(b.value(QStringLiteral("lotType")));
}

std::optional<Record> findDuplicateLot(const data::RecordList& lots, const Record& lot)
{
    const LotIdentity identity = lotIdentity(lot);
    // Without a brand, lots with few fields filled in would match each other too easily.
    if (!identity.contains(QStringLiteral("brand")))
        return std::nullopt;
    if (models::isCartridgeLot(lot) && !identity.contains(keys::caliber))
        return std::nullopt;
    const std::optional<QString> ownId = idOf(lot);

    const Record* kept = nullptr;
    for (const Record& other : lots) {
        if (!data::isActiveRow(other))
            continue;
        if (ownId && idOf(other) == ownId)
            continue;
        // Maps are equal only when they hold the same keys: a field filled in on one lot and blank
        // on the other makes them different.
        if (!sameLotType(other, lot) || lotIdentity(other) != identity)
            continue;
        // Strictly greater, so among equal times the one earlier in the list stays.
        if (!kept || updatedAtOf(other) > updatedAtOf(*kept))
            kept = &other;
    }
    if (!kept)
        return std::nullopt;
    return *kept;
}

data::RecordList mergeCandidates(const data::RecordList& lots, const Record& lot)
{
    const QString caliberKey = normalizeLotValue(lot.value(keys::caliber));
    const QString ownId = lot.value(keys::id).toString();

    // Points into lots, which outlives the sort; records are copied only into the result.
    struct Candidate {
        int rank;
        QString title;
        const Record* lot;
    };
    std::vector<Candidate> candidates;
    for (const Record& other : lots) {
        if (!data::isActiveRow(other) || other.value(keys::id).toString() == ownId || !sameLotType(other, lot))
            continue;
        // A blank calibre on the lot being merged matches nothing, so all candidates get rank 1
        // and the order is by title alone.
        const bool sameCaliber = !caliberKey.isEmpty() && caliberKey == normalizeLotValue(other.value(keys::caliber));
        candidates.push_back({sameCaliber ? 0 : 1, models::ammoKind().titleOf(other).toLower(), &other});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
    });
    data::RecordList result;
    result.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        result.push_back(*candidate.lot);
    return result;
}

} // namespace services
