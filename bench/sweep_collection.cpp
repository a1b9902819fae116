/*
 * Fills a database with a made-up collection whose values are computed from each item's index, so
 * that, dates and generated ids aside, the same count gives the same rows. fillCollection hands
 * writeRows to the database worker, which inserts the trust, the items and the round log in one
 * transaction and returns the ids of a few firearms. Photos and documents come after that, because
 * they are attached to those ids through the state's own stores.
 */
#include "bench/sweep_collection.h"

#include "app/app_state.h"
#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/data/row_writer.h"
#include "app/data/tables/round_logs.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/services/trust_store.h"
#include "bench/task_result.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUuid>

namespace bench::sweep {

namespace {

const QStringList kCommonMakes{"Glock", "Smith & Wesson", "Ruger", "Sig Sauer", "Colt", "Remington", "Winchester",
                               "Springfield Armory", "Mossberg", "Browning", "Beretta", "Savage", "Marlin",
                               "Henry", "Kimber", "CZ", "Walther", "Heckler & Koch", "Taurus", "Benelli"};
const QStringList kTypes{"Pistol", "Rifle", "Shotgun", "Revolver", "AR-Style", "Short-barreled rifle (SBR)",
                         "Muzzleloader", "Other"};
// Out of 100 firearms, how many of each type, in the order of kTypes.
const int kTypeShares[] = {35, 25, 12, 10, 9, 3, 3, 3};
const QStringList kCalibers{"9mm", ".22 LR", ".45 ACP", ".223 Rem", "12 gauge", ".308 Win", ".38 Special",
                            ".357 Magnum", "6.5 Creedmoor", "7.62x39mm", ".40 S&W", "20 gauge", ".30-06 Springfield",
                            ".380 ACP", "10mm", ".44 Magnum"};
const QStringList kLocations{"Main safe", "Bedroom safe", "Office safe", "Range bag", "Gun room rack 1",
                             "Gun room rack 2", "Truck vault", "Bank box"};
const QStringList kAccessoryCategories{"Optic", "Magazine", "Holster", "Light", "Laser", "Sling", "Case / Safe",
                                       "Mount / Rings"};
const QStringList kBrands{"Federal", "Hornady", "Winchester", "Remington", "CCI", "Speer", "PMC", "Fiocchi"};
const QStringList kBowTypes{"Compound", "Recurve", "Longbow", "Crossbow"};

// A make as a collector's spread them: half the firearms of the twenty common makes, the rest
// over a long tail of one make per hundred items.
QString makeOf(int i, int items)
{
    // Even indexes walk the common makes in turn, odd ones fall in the tail: with 3,000 items,
    // index 4 gives entry 2, Ruger, and index 5 gives 35 % 30, Maker 5.
    if (i % 2 == 0)
        return kCommonMakes[(i / 2) % kCommonMakes.size()];
    const int tail = std::max(10, items / 100);
    return QStringLiteral("Maker %1").arg((i * 7) % tail);
}

QString typeOf(int i)
{
    // 37 shares no factor with 100, so a hundred indexes in a row land on each slot once and the
    // shares come out exact. Index 2 gives slot 74; taking off 35, 25 and 12 leaves 2, which is
    // below the 10 of Revolver.
    int slot = (i * 37) % 100;
    for (int t = 0; t < kTypes.size(); ++t) {
        if (slot < kTypeShares[t])
            return kTypes[t];
        slot -= kTypeShares[t];
    }
    // Reached only if the shares add up to less than 100.
    return kTypes.last();
}

qint64 daysAgo(int days)
{
    return QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch();
}

// The active and archived items share one shape: every thirtieth is archived as sold.
void markArchived(data::Record& record, int i)
{
    if (i % 30 != 7)
        return;
    record.set(QStringLiteral("archived"), true);
    // Item 7 was archived 7 days ago and item 37 was 37 days ago; the dates start over after 900
    // indexes.
    record.set(QStringLiteral("archivedAt"), data::DateTimeValue::fromMillisecondsSinceEpoch(daysAgo(i % 900)));
    record.set(QStringLiteral("dispositionReason"), QStringLiteral("Sold"));
}

// A plain picture whose hue moves 47 degrees per seed, so the six seeds in use give six different
// colours. If no JPEG can be encoded the bytes stay empty, and fillCollection throws because its
// write then returns 0.
QByteArray smallPhoto(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 47) % 360, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

// Ids the worker hands back for the photos and documents added after the commit.
struct Written {
    QString logged;
    QString photographed;
    QStringList withDocuments;
};

Written writeRows(data::Connection& connection, data::AppDatabase& database, int items)
{
    const int suppressors = std::max(10, items / 100);
    const int bows = std::max(10, items / 100);
    const int accessories = std::max(30, items / 30);
    const int lots = std::max(20, items / 50);
    // Firearms take what the other kinds leave: 3,000 items give 30 suppressors, 30 bows, 100
    // accessories and 60 lots, hence 2,780 firearms. The minimums alone use 70 items, so it takes
    // at least 82 for firearm 11, the last whose id is handed back, to exist.
    const int firearms = items - suppressors - bows - accessories - lots;
    const int trusted = std::max(10, items / 60);
    const int logEntries = std::max(30, items / 30);

    data::Transaction whole(connection);
    data::RowWriter writer(connection);
    const QString trust = services::TrustStore(database).findOrCreateOn(connection, kTrustName);
    int inTrust = 0;
    Written written;
    const data::SyncRepository firearmRows = models::firearmKind().repo(database);
    for (int i = 0; i < firearms; ++i) {
        // At 3,000 items the models repeat after 600, and prices run from 20,000 to 319,000 cents.
        // The serial is computed in qint64 because the product leaves the range of int past some
        // 271,000 firearms.
        data::Record record{{"make", makeOf(i, items)},
                            {"model", QStringLiteral("Model %1").arg((i * 13) % std::max(50, items / 5))},
                            {"firearmType", typeOf(i)},
                            {"caliber", kCalibers[(i * 3) % kCalibers.size()]},
                            {"serialNumber", QStringLiteral("SN%1").arg(qint64(i) * 7919 % 100'000'007)},
                            {"storageLocation", kLocations[i % kLocations.size()]},
                            {"purchasePriceCents", qint64(20'000 + (i % 300) * 1'000)},
                            {"roundCount", qint64((i * 11) % 5'000)}};
        // Firearms 1 and 3 get the fixed serials and skip archiving. 5 and 11, which receive
        // documents, stay active too, as neither leaves 7 when divided by 30.
        if (i == 1) {
            record.set(QStringLiteral("serialNumber"), kLoggedSerial);
        } else if (i == 3) {
            record.set(QStringLiteral("serialNumber"), kPhotographedSerial);
        } else {
            markArchived(record, i);
        }
        // One in ten keeps a cleaning interval; half of those are due.
        if (i % 10 == 4) {
            // Firearm 4 was cleaned 200 days ago and is past its 90 days; firearm 14 was cleaned
            // 20 days ago and is not.
            record.set(QStringLiteral("cleaningIntervalDays"), qint64(90));
            record.set(QStringLiteral("lastCleanedDate"),
                       data::DateTimeValue::fromMillisecondsSinceEpoch(daysAgo(i % 20 == 4 ? 200 : 20)));
        }
        // One firearm in 50 joins until the quota is full: 3,000 items ask for 50 members, reached
        // at firearm 2,459.
        if (inTrust < trusted && i % 50 == 9) {
            record.set(QStringLiteral("trustId"), trust);
            record.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
            ++inTrust;
        }
        const QString id = firearmRows.insertNewWith(writer, record);
        if (i == 1)
            written.logged = id;
        else if (i == 3)
            written.photographed = id;
        else if (i == 5 || i == 11)
            written.withDocuments << id;
    }
    const data::SyncRepository suppressorRows = models::suppressorKind().repo(database);
    for (int i = 0; i < suppressors; ++i) {
        data::Record record{{"make", kCommonMakes[i % 6]},
                            {"model", QStringLiteral("Can %1").arg(i % 40)},
                            {"caliber", kCalibers[i % 4]},
                            {"serialNumber", QStringLiteral("SUP%1").arg(i)}};
        // Suppressors take the places firearms left open, as in small collections: 100 items ask
        // for 10 members, but their 30 firearms supply only one.
        if (inTrust < trusted) {
            record.set(QStringLiteral("trustId"), trust);
            record.set(QStringLiteral("registeredTo"), QStringLiteral("Trust"));
            ++inTrust;
        }
        markArchived(record, i);
        suppressorRows.insertNewWith(writer, record);
    }
    const data::SyncRepository bowRows = models::bowKind().repo(database);
    for (int i = 0; i < bows; ++i) {
        data::Record record{{"make", QStringLiteral("Bowyer %1").arg(i % 25)},
                            {"model", QStringLiteral("Bow %1").arg(i)},
                            {"bowType", kBowTypes[i % kBowTypes.size()]}};
        markArchived(record, i);
        bowRows.insertNewWith(writer, record);
    }
    const data::SyncRepository accessoryRows = models::accessoryKind().repo(database);
    for (int i = 0; i < accessories; ++i) {
        data::Record record{{"name", QStringLiteral("Accessory %1").arg(i)},
                            {"category", kAccessoryCategories[i % kAccessoryCategories.size()]},
                            {"make", kCommonMakes[(i * 5) % kCommonMakes.size()]},
                            {"model", QStringLiteral("Part %1").arg(i % 200)},
                            {"quantity", qint64(1 + i % 4)}};
        markArchived(record, i);
        accessoryRows.insertNewWith(writer, record);
    }
    const data::SyncRepository lotRows = models::ammoKind().repo(database);
    for (int i = 0; i < lots; ++i) {
        // One lot in five is below its low-stock mark.
        const bool low = i % 5 == 2;
        data::Record record{{"caliber", kCalibers[i % kCalibers.size()]},
                            {"brand", kBrands[i % kBrands.size()]},
                            {"load", i % 2 ? QStringLiteral("FMJ") : QStringLiteral("JHP")},
                            {"grain", qint64(115 + (i % 5) * 10)},
                            {"quantity", qint64(low ? 20 : 500 + (i % 7) * 100)},
                            {"lowStockThreshold", qint64(100)}};
        // Lots 7, 37 and so on are archived and low at once, since an index that leaves 7 when
        // divided by 30 leaves 2 when divided by 5.
        markArchived(record, i);
        lotRows.insertNewWith(writer, record, data::SaveOptions{.recordHistory = false});
    }
    // The logged firearm's round log, oldest first.
    for (int i = 0; i < logEntries; ++i) {
        // One entry a day: with 100 entries the first is dated 100 days back and the last one day
        // back.
        const auto at = data::DateTimeValue::fromMillisecondsSinceEpoch(daysAgo(logEntries - i));
        data::InsertRecord entry = data::RoundLogsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                                    at, at, models::firearmKind().id(), written.logged,
                                                                    at, 50 + i % 150);
        entry.set(QStringLiteral("sourceLabel"), QStringLiteral("9mm Federal FMJ"));
        writer.write(entry, data::OnConflict::fail);
    }
    whole.commit();
    connection.markUpdated(QStringLiteral("firearms"));
    return written;
}

} // namespace

void fillCollection(AppState& state, int items)
{
    data::SharedDatabase database = state.db();
    data::AppDatabase* db = database.get();
    // The task holds a plain pointer; the shared one above lives on in this function until
    // finished has returned the result.
    QFuture<Written> writing = database->run([db, items](data::Connection& connection) { return writeRows(connection, *db, items); });
    const Written written = finished(std::move(writing));

    QTemporaryDir folder;
    for (int i = 0; i < 6; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.jpg").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(smallPhoto(i)) <= 0)
            throw std::runtime_error("a photo for the sweep could not be written");
        file.close();
        // Each add is finished before the next file is written, and so before the temporary folder
        // is deleted on return. The photographed firearm gets all six pictures, the logged one the
        // first two.
        finished(state.photos()->addFromFile(models::firearmKind().id(), written.photographed, path));
        if (i < 2)
            finished(state.photos()->addFromFile(models::firearmKind().id(), written.logged, path));
    }
    for (const QString& id : written.withDocuments)
        finished(state.documents()->addBytes(models::firearmKind().id(), id, QByteArray("Receipt of the purchase.\n"),
                                             QStringLiteral(".txt"), QStringLiteral("Receipt")));
}

} // namespace bench::sweep
