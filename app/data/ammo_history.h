#pragma once

#include "app/data/app_database.h"
#include "app/data/row_writer.h"
#include "app/data/tables/ammo_changes.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The history of ammunition lot quantities: one ammo_changes row per change of a lot's count.
namespace data {

// The reason of a lot's first history row.
inline const QString kStartingCountReason = QStringLiteral("Starting count");

// What a history adds up to: rounds added and rounds used.
struct HistoryTotals {
    qint64 added = 0;
    qint64 used = 0;

    bool operator==(const HistoryTotals&) const = default;
};

// Writes one history row unless the old quantity is present and equals the new one: delta new
// minus old (old counts 0 when none), the reason "Starting count" when there is no old quantity,
// else the given reason. Runs on the worker's connection and joins the caller's transaction.
std::optional<QString> recordAmmoChange(Connection& connection, const QString& lotId,
                                        std::optional<qint64> oldQuantity, qint64 newQuantity,
                                        const std::optional<QString>& reason, const Clock& clock = systemClock());
// The same through the caller's writer.
std::optional<QString> recordAmmoChange(RowWriter& writer, const QString& lotId, std::optional<qint64> oldQuantity,
                                        qint64 newQuantity, const std::optional<QString>& reason,
                                        const Clock& clock = systemClock());
// The same as one job on the database worker.
QCoro::Task<> recordAmmoChange(SharedDatabase database, QString lotId, std::optional<qint64> oldQuantity,
                               qint64 newQuantity, std::optional<QString> reason, Clock clock = systemClock());

// The history rows not deleted, oldest change first; only those of one lot when lotId is given,
// only those changed at or after since when it is given.
std::vector<AmmoChange> ammoHistoryOn(Connection& connection, const std::optional<QString>& lotId = std::nullopt,
                                      const std::optional<QDateTime>& since = std::nullopt);
QCoro::Task<std::vector<AmmoChange>> ammoHistory(SharedDatabase database, std::optional<QString> lotId = std::nullopt,
                                                 std::optional<QDateTime> since = std::nullopt);

// Added and used over the rows, leaving out starting counts and rows moved by a merge.
HistoryTotals historyTotals(const std::vector<AmmoChange>& rows);
// "Merged from " followed by the merged-away lot's title.
QString ammoMergeReason(const QString& title);
// The row's reason begins with "Moved from ".
bool isMovedAmmoChange(const AmmoChange& row);

} // namespace data
