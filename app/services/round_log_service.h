#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/data/tables/round_logs.h"
#include "app/models/item_kind.h"
#include "app/services/round_log_exception.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace services {

// What happens to rounds that leave an entry drawn from stock.
enum class RoundLogStock { returnToStock, expended };

// The entry that received the rounds of an add, new or merged.
struct RoundLogAddResult {
    QString id;
};

// The log of rounds fired with an item, kept in step with the item's round count and last-used
// date and, when rounds were drawn from an ammunition lot, with the lot's quantity and history.
// Every change of an entry is one transaction; adds on the same local calendar day from the same
// source (the same lot, or no lot and the same label ignoring case and blank runs) go into one
// entry. Failures the user must read are RoundLogException; a missing stock choice where one is
// needed is an ArgumentError. Holds nothing but the database and the clock.
class RoundLogService {
public:
    explicit RoundLogService(data::AppDatabase& database, Clock clock = systemClock());

    // Logs rounds drawn from the lot (or from no lot when lotId is empty); gives the entry's id.
    QCoro::Task<QString> add(QString itemId, const models::TableItemKind& kind, QString lotId, QString notes,
                             qint64 rounds, QDateTime date) const;
    // The general add: from the lot when lotId is given, else labelled sourceLabel (or "Other").
    QCoro::Task<RoundLogAddResult> addEntry(QString itemId, const models::TableItemKind& kind, QString notes,
                                            qint64 rounds, QDateTime date, std::optional<QString> lotId = std::nullopt,
                                            std::optional<QString> sourceLabel = std::nullopt) const;
    // Changes the rounds, the notes and (when given) the date of an entry. Fewer rounds of an
    // entry drawn from stock need a stock choice; more rounds draw the difference.
    QCoro::Task<> edit(data::RoundLog entry, const models::TableItemKind& kind, QString notes, qint64 rounds,
                       std::optional<RoundLogStock> stock, std::optional<QDateTime> date) const;
    // Soft-deletes the entry and takes its rounds off the item; an entry drawn from stock needs
    // a stock choice. An entry that is already gone is left as it is.
    QCoro::Task<> remove(data::RoundLog entry, const models::TableItemKind& kind,
                         std::optional<RoundLogStock> stock) const;

    // The entry with that id, deleted or not.
    QCoro::Task<std::optional<data::RoundLog>> getOne(QString id) const;
    // The entry's lot exists and is not deleted (archived lots count).
    QCoro::Task<bool> lotExists(data::RoundLog entry) const;
    // The item's entries not deleted, newest day first, then newest created first.
    QCoro::Task<std::vector<data::RoundLog>> listFor(QString kindId, QString itemId) const;
    std::unique_ptr<data::LiveQuery<std::vector<data::RoundLog>>> watchFor(QString kindId, QString itemId,
                                                                           QObject* parent = nullptr) const;
    // The active cartridge lots, those of the calibre first, each group by lower-cased title.
    QCoro::Task<data::RecordList> pickableLots(std::optional<QString> caliber) const;
    // The active cartridge lot that best fits ammunition typed in by hand.
    QCoro::Task<std::optional<data::Record>> findExistingLot(data::Record details) const;
    // Logs rounds fired with ammunition typed in by hand: an entry labelled from the details, or,
    // with addToStock, a new lot of onHand rounds that the rounds are drawn from.
    QCoro::Task<RoundLogAddResult> addNewAmmo(bool addToStock, data::Record details, QString itemId,
                                              const models::TableItemKind& kind, QString notes, qint64 rounds,
                                              QDateTime date, std::optional<qint64> onHand = std::nullopt) const;

private:
    data::AppDatabase* database_;
    Clock clock_;
};

} // namespace services
