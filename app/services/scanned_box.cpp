/*
 * Matches a scanned box to a stored lot and adds its count there. mergeScannedBox runs
 * findMatchingLot on the lots read inside a transaction and saves the raised quantity in that same
 * transaction. Once that has ended, it ties the barcode to the lot, so a later scan can supply the
 * lot's id and skip the comparison of texts.
 */
#include "app/services/scanned_box.h"

#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/services/barcode_memory.h"

#include <QCoroFuture>

namespace services {

namespace {

using data::Record;
using data::Value;

// Trimmed and lower-cased; empty for an absent value.
QString k(const Value& value)
{
    return value.isNull() ? QString() : value.toString().trimmed().toLower();
}

QString k(const std::optional<QString>& text)
{
    return text ? text->trimmed().toLower() : QString();
}

bool isActiveCartridgeLot(const Record& lot)
{
    return data::isActiveRow(lot) && models::isCartridgeLot(lot);
}

} // namespace

std::optional<Record> findMatchingLot(const data::RecordList& lots, const BoxScan& scan,
                                      const std::optional<QString>& rememberedLotId)
{
    // These point into lots, which outlives the call; the match is returned as a copy.
    std::vector<const Record*> candidates;
    for (const Record& lot : lots) {
        if (isActiveCartridgeLot(lot))
            candidates.push_back(&lot);
    }
    // A remembered lot wins without its brand, calibre or load being compared. If it is no longer
    // among the active cartridge lots, the search falls through to the texts.
    if (rememberedLotId && !rememberedLotId->isEmpty()) {
        for (const Record* lot : candidates) {
            if (lot->value(QStringLiteral("id")) == Value(*rememberedLotId))
                return *lot;
        }
    }
    const QString brand = k(scan.brand);
    const QString caliber = k(scan.caliber);
    // Without this check, a scan lacking both would match lots that lack both too, because absent
    // values compare as empty texts.
    if (brand.isEmpty() || caliber.isEmpty())
        return std::nullopt;
    const QString load = k(scan.load);
    for (const Record* lot : candidates) {
        if (k(lot->value(QStringLiteral("brand"))) != brand || k(lot->value(QStringLiteral("caliber"))) != caliber
            || k(lot->value(QStringLiteral("load"))) != load)
            continue;
        const std::optional<qint64> grain = lot->value(QStringLiteral("grain")).integer();
        // Grain rules a lot out only when both sides have it: 115 against 124 is skipped, 115
        // against none still matches.
        if (scan.grain && grain && *scan.grain != *grain)
            continue;
        return *lot;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<BoxMerge>> mergeScannedBox(data::SharedDatabase database, BoxScan scan,
                                                     std::optional<QString> barcode,
                                                     std::optional<QString> rememberedLotId, Clock clock)
{
    const data::SyncRepository lots = models::ammoKind().repo(*database, clock);
    QFuture<std::optional<Record>> saving =
        database->run([lots, scan, rememberedLotId](data::Connection& connection) -> std::optional<Record> {
            return data::inTransaction(connection, [&]() -> std::optional<Record> {
                // Only active cartridge lots can match.
                std::optional<Record> match = findMatchingLot(lots.getAllOn(connection), scan, rememberedLotId);
                if (!match || !scan.count || *scan.count <= 0)
                    return std::nullopt;
                const qint64 quantity = data::quantityOf(*match);
                // The quantity was read in this transaction, so the sum rests on the current
                // stock: 150 in the lot and 50 scanned saves 200.
                lots.saveOn(connection, Record{{QStringLiteral("id"), match->value(QStringLiteral("id"))},
                                               {QStringLiteral("quantity"), quantity + *scan.count}});
                // The record returned was read before the save, so the BoxMerge built from it
                // carries the old quantity next to the count added.
                return match;
            });
        });
    const std::optional<Record> match = co_await saving;
    if (!match)
        co_return std::nullopt;
    if (barcode && !barcode->isEmpty()) {
        const QString lotId = match->value(QStringLiteral("id")).toString();
        const BoxScan remembered = lotScan(*match, scan.count);
        QCoro::Task<> remembering = rememberBarcode(database, *barcode, remembered, lotId, clock);
        co_await remembering;
    }
    co_return BoxMerge{*match, *scan.count};
}

} // namespace services
