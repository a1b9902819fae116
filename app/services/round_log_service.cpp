/*
 * Records rounds fired with an item and keeps three things in agreement: the log entry, the item's
 * round count and last-used date, and the quantity of the ammo lot the rounds came from. The
 * public methods check their arguments, then pass copies of them to the database worker, where a
 * RoundLogWork does the reading and writing; each writing operation runs in one transaction.
 * Inside it, rows are read afresh, and differences are worked out against the stored entry, not
 * the caller's copy. Entries are soft-deleted and stay readable by id.
 */
#include "app/services/round_log_service.h"

#include "app/data/insert_record.h"
#include "app/data/record_keys.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/models/record_helpers.h"
#include "app/services/ammo_match.h"
#include "app/services/round_log_helpers.h"
#include "app/util/errors.h"

#include <QCoroFuture>

#include <algorithm>

namespace services {

namespace keys = data::keys;

namespace {

using data::Connection;
using data::DateTimeValue;
using data::Record;
using data::Value;

const QString kRoundCount = QStringLiteral("roundCount");
const QString kLastUsedDate = QStringLiteral("lastUsedDate");

const QString kNoRoundCount = QStringLiteral("This item has no round count.");
const QString kEnterRounds = QStringLiteral("Enter how many rounds (1 or more).");
const QString kItemGone = QStringLiteral("This item no longer exists.");
const QString kLotGone = QStringLiteral("That ammo lot no longer exists.");
const QString kEntryGone = QStringLiteral("This entry no longer exists.");
const QString kEnterCaliber = QStringLiteral("Enter the caliber of the ammo.");
const QString kEnterBrand = QStringLiteral("Enter the brand to add this ammo to stock.");
const char kStockChoiceNeeded[] = "Return to stock or expended must be chosen.";
const QString kOtherLabel = QStringLiteral("Other");
const QString kDeletedItem = QStringLiteral("deleted item");

// The local calendar date of a point in time.
QDate dayOf(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().date();
}

// Both parts are needed: an entry without a lot id has no lot to give rounds back to, whatever its
// stock flag says.
bool drewFromStock(const data::RoundLog& entry)
{
    return entry.fromStock() && !entry.lotId().value_or(QString()).isEmpty();
}

void checkRounds(qint64 rounds)
{
    if (rounds < 1)
        throw RoundLogException(kEnterRounds);
}

// The steps of one operation on the worker's connection, inside its transaction.
class RoundLogWork {
public:
    // Holds references to the connection, database and clock, so an instance must not outlive the
    // worker call that creates it.
    RoundLogWork(Connection& connection, data::AppDatabase& database, const Clock& clock)
        : connection_(connection), database_(database), clock_(clock),
          lots_(models::ammoKind().repo(database, clock))
    {
    }

    DateTimeValue now() const
    {
        return DateTimeValue::utcAt(clock_());
    }

    data::SyncRepository items(const models::TableItemKind& kind) const
    {
        return kind.repo(database_, clock_);
    }

    // Reads the item afresh and throws when it is missing or soft-deleted, so the callers can go
    // on with a live row.
    Record item(const models::TableItemKind& kind, const QString& itemId) const
    {
        const std::optional<Record> item = items(kind).getOneOn(connection_, itemId);
        if (!item || data::isDeletedRow(*item))
            throw RoundLogException(kItemGone);
        return *item;
    }

    // None for an empty id, a missing lot or a soft-deleted one. An archived lot still counts as
    // live here, so rounds can be returned to it.
    std::optional<Record> liveLot(const QString& lotId) const
    {
        if (lotId.isEmpty())
            return std::nullopt;
        std::optional<Record> lot = lots_.getOneOn(connection_, lotId);
        if (!lot || data::isDeletedRow(*lot))
            return std::nullopt;
        return lot;
    }

    // The delta is negative for rounds used and positive for rounds returned. The quantity comes
    // from the record passed in, so that record must have been read in the same transaction, or an
    // earlier change would be overwritten.
    void changeLot(const Record& lot, qint64 delta, const QString& reason) const
    {
        const qint64 quantity = data::quantityOf(lot);
        // A lot may be emptied but not overdrawn: 50 with a delta of -50 is saved as 0, with -60
        // it throws and names the 50 left.
        if (quantity + delta < 0)
            throw RoundLogException(QStringLiteral("Only ") + QString::number(quantity)
                                    + QStringLiteral(" rounds are left in ") + models::ammoKind().titleOf(lot)
                                    + QLatin1Char('.'));
        // Names just the id and the quantity, the one field this changes; the reason goes along
        // for the lot's history.
        lots_.saveOn(connection_, Record{{keys::id, lot.value(keys::id)}, {keys::quantity, quantity + delta}},
                     data::SaveOptions{.historyReason = reason});
    }

    // Adds the delta to the item's round count, taking a missing count as 0, and moves the
    // last-used date when a date is given.
    void updateItem(const models::TableItemKind& kind, const Record& item, qint64 delta,
                    const std::optional<QDateTime>& usedOn) const
    {
        const qint64 count = item.value(kRoundCount).integer().value_or(0);
        // The count does not go below 0: a stored 5 with a delta of -8 becomes 0, as can happen
        // when the count was lowered by hand after the entry was made.
        Record change{{keys::id, item.value(keys::id)}, {kRoundCount, std::max<qint64>(0, count + delta)}};
        if (usedOn && kind.hasField(kLastUsedDate)) {
            const std::optional<qint64> stored = item.value(kLastUsedDate).integer();
            // The date moves forward by whole local days. An entry for an earlier day leaves it
            // alone, and so does a later hour on the stored day.
            if (!stored || dayOf(*usedOn) > dayOf(QDateTime::fromMSecsSinceEpoch(*stored)))
                change.set(kLastUsedDate, usedOn->toMSecsSinceEpoch());
        }
        items(kind).saveOn(connection_, change);
    }

    // Finds soft-deleted entries too; edit and remove check the flag themselves.
    std::optional<data::RoundLog> entry(const QString& id) const
    {
        std::vector<data::Row> rows =
            data::selectRows(connection_, data::roundLogsTable(), QStringLiteral("WHERE \"id\" = ?"), {id});
        if (rows.empty())
            return std::nullopt;
        return data::RoundLog(std::move(rows.front()));
    }

    // Finds the live entry that a new use should be added to: same item, same local day and same
    // source, which is the lot or, without a lot, the label. Among several matches the one created
    // first is taken.
    std::optional<data::RoundLog> sameDayEntry(const QString& kindId, const QString& itemId, const QDateTime& date,
                                               const QString& label, const QString& lotId) const
    {
        // The lot form has one more placeholder than the form without a lot, so the value list
        // below must grow under the same condition.
        const QString source = lotId.isEmpty()
            ? QStringLiteral("(\"lot_id\" IS NULL OR \"lot_id\" = '') AND \"from_stock\" = 0")
            : QStringLiteral("\"lot_id\" = ? AND \"from_stock\" = 1");
        QList<Value> values{kindId, itemId};
        if (!lotId.isEmpty())
            values.append(lotId);
        const QString clause = QStringLiteral("WHERE \"item_type\" = ? AND \"item_id\" = ? AND \"deleted\" = 0 AND ")
            + source + QStringLiteral(" ORDER BY julianday(\"created_at\") ASC, rowid ASC");
        const QString wantedLabel = normalizedRoundLogLabel(label);
        for (data::Row& row : data::selectRows(connection_, data::roundLogsTable(), clause, values)) {
            data::RoundLog candidate(std::move(row));
            // Days are compared here instead of in the query because the local calendar day
            // decides, not the stored point in time.
            if (dayOf(candidate.usedOn().toQDateTime()) != dayOf(date))
                continue;
            // Entries with a lot are matched by its id alone, as the label is a copy taken when
            // the entry was made and the lot's details may have changed since.
            if (lotId.isEmpty() && normalizedRoundLogLabel(candidate.sourceLabel()) != wantedLabel)
                continue;
            return candidate;
        }
        return std::nullopt;
    }

    // Logs one use. The item is checked first, then the lot is drawn down, the entry is written or
    // extended, and the item's count grows. A throw from the item or lot check comes before the
    // first write.
    QString addEntry(const QString& itemId, const models::TableItemKind& kind, const QString& notes, qint64 rounds,
                     const QDateTime& date, const QString& lotId, const QString& sourceLabel) const
    {
        const Record item = this->item(kind, itemId);
        QString label = sourceLabel.trimmed();
        if (lotId.isEmpty()) {
            if (label.isEmpty())
                label = kOtherLabel;
        } else {
            const std::optional<Record> lot = liveLot(lotId);
            if (!lot)
                throw RoundLogException(kLotGone);
            // With a lot, the caller's label is ignored and a fresh one is made from the lot, so
            // the entry can still name its ammo after the lot is gone.
            label = roundLogLotLabel(*lot);
            changeLot(*lot, -rounds, QStringLiteral("Used: ") + kind.titleOf(item));
        }
        const DateTimeValue now = this->now();
        const QString trimmedNotes = notes.trimmed();

        QString id;
        // Uses of one day from one source share an entry: 20 rounds and later 30 give one entry of
        // 50. The extended entry keeps its first date and label; rounds, notes and update time
        // change.
        if (const std::optional<data::RoundLog> same = sameDayEntry(kind.id(), itemId, date, label, lotId)) {
            id = same->id();
            const QString joined = joinRoundLogNotes(same->notes().value_or(QString()), trimmedNotes);
            data::InsertRecord update(data::roundLogsTable());
            update.set(QStringLiteral("rounds"), same->rounds() + rounds)
                .set(QStringLiteral("notes"), joined.isEmpty() ? Value() : Value(joined))
                .set(QStringLiteral("updatedAt"), now);
            data::updateById(connection_, update, id);
        } else {
            id = data::newId();
            data::InsertRecord insert = data::RoundLogsCompanion::insert(
                id, now, now, kind.id(), itemId, DateTimeValue::fromQDateTime(date), rounds);
            insert.set(QStringLiteral("lotId"), lotId.isEmpty() ? Value() : Value(lotId))
                .set(QStringLiteral("sourceLabel"), label)
                .set(QStringLiteral("fromStock"), !lotId.isEmpty())
                .set(QStringLiteral("notes"), trimmedNotes.isEmpty() ? Value() : Value(trimmedNotes));
            data::insertRecord(connection_, insert);
        }
        // The item receives the newly fired rounds, not the merged entry's total; in the example
        // of 20 and then 30, the second call adds 30.
        updateItem(kind, item, rounds, date);
        return id;
    }

    // Sets new rounds, notes and, when given, a new date on a live entry, and carries the
    // difference over to the lot and the item. The entry keeps its lot and label.
    void edit(const data::RoundLog& given, const models::TableItemKind& kind, const QString& notes, qint64 rounds,
              const std::optional<RoundLogStock>& stock, const std::optional<QDateTime>& date) const
    {
        const std::optional<data::RoundLog> stored = entry(given.id());
        if (!stored || stored->deleted())
            throw RoundLogException(kEntryGone);
        const Record item = this->item(kind, stored->itemId());
        // Measured from the stored row, since the caller's copy may be out of date. Stored 20 and
        // now 35 gives 15: the lot loses 15 and the item gains 15.
        const qint64 delta = rounds - stored->rounds();
        if (drewFromStock(*stored) && delta != 0) {
            // A lot deleted in the meantime is passed over, and the entry and the item's count are
            // still corrected.
            if (const std::optional<Record> lot = liveLot(*stored->lotId())) {
                if (delta > 0)
                    changeLot(*lot, -delta, QStringLiteral("Used: ") + kind.titleOf(item));
                else if (stock == RoundLogStock::returnToStock)
                    changeLot(*lot, -delta, QStringLiteral("Returned: ") + kind.titleOf(item));
            }
        }
        const QString trimmedNotes = notes.trimmed();
        data::InsertRecord update(data::roundLogsTable());
        update.set(QStringLiteral("usedOn"), date ? DateTimeValue::fromQDateTime(*date) : stored->usedOn())
            .set(QStringLiteral("rounds"), rounds)
            .set(QStringLiteral("notes"), trimmedNotes.isEmpty() ? Value() : Value(trimmedNotes))
            .set(QStringLiteral("updatedAt"), now());
        data::updateById(connection_, update, stored->id());
        // Without a new date the last-used date is left alone, although the round count still
        // changes.
        updateItem(kind, item, delta, date);
    }

    // Soft-deletes an entry, returns its rounds to the lot when that was chosen, and takes them
    // off the item's count.
    void remove(const data::RoundLog& given, const models::TableItemKind& kind,
                const std::optional<RoundLogStock>& stock) const
    {
        const std::optional<data::RoundLog> stored = entry(given.id());
        // Removing an entry twice must not return its rounds or lower the count a second time, so
        // a repeat ends here without an error.
        if (!stored || stored->deleted())
            return;
        // Read without the check in item(), because an entry of a deleted item can still be
        // removed; its title, if the row is there, is used in the history reason.
        const std::optional<Record> item = items(kind).getOneOn(connection_, stored->itemId());
        if (drewFromStock(*stored) && stock == RoundLogStock::returnToStock) {
            if (const std::optional<Record> lot = liveLot(*stored->lotId()))
                changeLot(*lot, stored->rounds(),
                          QStringLiteral("Returned: ") + (item ? kind.titleOf(*item) : kDeletedItem));
        }
        data::InsertRecord update(data::roundLogsTable());
        update.set(QStringLiteral("deleted"), true).set(QStringLiteral("updatedAt"), now());
        data::updateById(connection_, update, stored->id());
        // A deleted item's count is not touched. No date is passed, so the last-used date stays
        // even if this entry had set it.
        if (item && !data::isDeletedRow(*item))
            updateItem(kind, *item, -stored->rounds(), std::nullopt);
    }

    data::RecordList activeCartridgeLots() const
    {
        data::RecordList lots = lots_.getAllOn(connection_);
        std::erase_if(lots, [](const Record& lot) { return data::isArchivedRow(lot) || !models::isCartridgeLot(lot); });
        return lots;
    }

    const data::SyncRepository& lots() const { return lots_; }

private:
    Connection& connection_;
    data::AppDatabase& database_;
    const Clock& clock_;
    data::SyncRepository lots_;
};

// Live entries of one item, latest use first and, for equal times of use, latest created first.
// Shared by listFor and watchFor so that both show the same order.
std::vector<data::RoundLog> entriesOf(Connection& connection, const QString& kindId, const QString& itemId)
{
    std::vector<data::RoundLog> entries;
    for (data::Row& row : data::selectRows(
             connection, data::roundLogsTable(),
             QStringLiteral("WHERE \"item_type\" = ? AND \"item_id\" = ? AND \"deleted\" = 0 "
                            "ORDER BY julianday(\"used_on\") DESC, julianday(\"created_at\") DESC"),
             {kindId, itemId}))
        entries.emplace_back(std::move(row));
    return entries;
}

// Depends on nothing stored, so it can reject a call before the database worker is involved.
void checkCanAdd(const models::TableItemKind& kind, qint64 rounds)
{
    if (!kindHasRoundLog(kind))
        throw RoundLogException(kNoRoundCount);
    checkRounds(rounds);
}

} // namespace

RoundLogService::RoundLogService(data::AppDatabase& database, Clock clock)
    : database_(&database), clock_(std::move(clock))
{
}

// Short form of addEntry: an empty lotId means no lot, and as no label can be given, such an entry
// is labelled "Other".
QCoro::Task<QString> RoundLogService::add(QString itemId, const models::TableItemKind& kind, QString lotId,
                                          QString notes, qint64 rounds, QDateTime date) const
{
    const std::optional<QString> lot = lotId;
    QCoro::Task<RoundLogAddResult> adding = addEntry(itemId, kind, notes, rounds, date, lot);
    const RoundLogAddResult result = co_await adding;
    co_return result.id;
}

QCoro::Task<RoundLogAddResult> RoundLogService::addEntry(QString itemId, const models::TableItemKind& kind,
                                                         QString notes, qint64 rounds, QDateTime date,
                                                         std::optional<QString> lotId,
                                                         std::optional<QString> sourceLabel) const
{
    checkCanAdd(kind, rounds);
    // The kind is reached by address from the worker, while the other arguments are copied into
    // the lambda; the kind must therefore live until the task has finished.
    const models::TableItemKind* kindPointer = &kind;
    QFuture<QString> adding = database_->run([database = database_, clock = clock_, kindPointer, itemId, notes, rounds, date,
                                              lotId = lotId.value_or(QString()),
                                              label = sourceLabel.value_or(QString())](Connection& connection) {
        // Stock, entry and round count change in one transaction, so they are saved together.
        return data::inTransaction(connection, [&] {
            return RoundLogWork(connection, *database, clock).addEntry(itemId, *kindPointer, notes, rounds, date, lotId, label);
        });
    });
    const QString id = co_await adding;
    co_return RoundLogAddResult{id};
}

QCoro::Task<> RoundLogService::edit(data::RoundLog entry, const models::TableItemKind& kind, QString notes,
                                    qint64 rounds, std::optional<RoundLogStock> stock,
                                    std::optional<QDateTime> date) const
{
    checkRounds(rounds);
    // Reducing an entry that drew from stock leaves rounds to account for, so the caller must say
    // where they went. With 20 logged, 12 needs a choice; 20 or 35 does not.
    if (drewFromStock(entry) && rounds < entry.rounds() && !stock)
        throw ArgumentError(kStockChoiceNeeded);
    const models::TableItemKind* kindPointer = &kind;
    QFuture<void> editing = database_->run(
        [database = database_, clock = clock_, entry, kindPointer, notes, rounds, stock, date](Connection& connection) {
            data::inTransaction(connection, [&] {
                RoundLogWork(connection, *database, clock).edit(entry, *kindPointer, notes, rounds, stock, date);
            });
        });
    co_await editing;
}

QCoro::Task<> RoundLogService::remove(data::RoundLog entry, const models::TableItemKind& kind,
                                      std::optional<RoundLogStock> stock) const
{
    // Removal frees all the rounds of a stock entry, so the choice is needed whatever their
    // number.
    if (drewFromStock(entry) && !stock)
        throw ArgumentError(kStockChoiceNeeded);
    const models::TableItemKind* kindPointer = &kind;
    QFuture<void> removing =
        database_->run([database = database_, clock = clock_, entry, kindPointer, stock](Connection& connection) {
            data::inTransaction(connection,
                                [&] { RoundLogWork(connection, *database, clock).remove(entry, *kindPointer, stock); });
        });
    co_await removing;
}

// Gives a soft-deleted entry as well; a caller that wants live ones must look at its deleted flag.
QCoro::Task<std::optional<data::RoundLog>> RoundLogService::getOne(QString id) const
{
    QFuture<std::optional<data::RoundLog>> reading = database_->run([database = database_, clock = clock_, id](Connection& connection) {
        return RoundLogWork(connection, *database, clock).entry(id);
    });
    co_return co_await reading;
}

// Tells whether rounds could still be returned to the entry's lot; false without a database read
// when the entry has none.
QCoro::Task<bool> RoundLogService::lotExists(data::RoundLog entry) const
{
    const QString lotId = entry.lotId().value_or(QString());
    if (lotId.isEmpty())
        co_return false;
    QFuture<bool> reading = database_->run([database = database_, clock = clock_, lotId](Connection& connection) {
        return RoundLogWork(connection, *database, clock).liveLot(lotId).has_value();
    });
    co_return co_await reading;
}

QCoro::Task<std::vector<data::RoundLog>> RoundLogService::listFor(QString kindId, QString itemId) const
{
    QFuture<std::vector<data::RoundLog>> reading =
        database_->run([kindId, itemId](Connection& connection) { return entriesOf(connection, kindId, itemId); });
    co_return co_await reading;
}

std::unique_ptr<data::LiveQuery<std::vector<data::RoundLog>>>
RoundLogService::watchFor(QString kindId, QString itemId, QObject* parent) const
{
    // The round-log table is the one named to the live query, as entriesOf reads no other.
    return std::make_unique<data::LiveQuery<std::vector<data::RoundLog>>>(
        database_->worker(), QSet<QString>{data::roundLogsTable().sqlName()},
        [kindId, itemId](Connection& connection) { return entriesOf(connection, kindId, itemId); }, parent);
}

QCoro::Task<data::RecordList> RoundLogService::pickableLots(std::optional<QString> caliber) const
{
    QFuture<data::RecordList> reading = database_->run([database = database_, clock = clock_](Connection& connection) {
        return RoundLogWork(connection, *database, clock).activeCartridgeLots();
    });
    const data::RecordList active = co_await reading;

    const Value wanted = caliber ? Value(*caliber) : Value();
    // Points into the list read above, which must stay unchanged until the sorted copy is made.
    // The lower-case title is worked out once per lot instead of at each comparison.
    struct Ranked {
        bool otherCaliber;
        QString title;
        const Record* lot;
    };
    std::vector<Ranked> ranked;
    for (const Record& lot : active)
        ranked.push_back({!sameCaliber(wanted, lot.value(QStringLiteral("caliber"))),
                          models::ammoKind().titleOf(lot).toLower(), &lot});
    // Lots of the wanted caliber come first, then the others, each group by title without regard
    // to case; lots with equal titles keep the order in which they were read.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.otherCaliber != b.otherCaliber)
            return !a.otherCaliber;
        return a.title < b.title;
    });
    data::RecordList sorted;
    for (const Ranked& entry : ranked)
        sorted.push_back(*entry.lot);
    co_return sorted;
}

QCoro::Task<std::optional<Record>> RoundLogService::findExistingLot(Record details) const
{
    QFuture<data::RecordList> reading = database_->run([database = database_, clock = clock_](Connection& connection) {
        return RoundLogWork(connection, *database, clock).activeCartridgeLots();
    });
    const data::RecordList active = co_await reading;
    // Searches the same lots that pickableLots offers, so archived lots and those that are not
    // cartridges are not found.
    co_return findMatchingLot(details, active);
}

// Logs rounds from ammunition typed in by hand. Without stock, the details merely become the
// entry's label; with stock, a lot is created first and the use is then drawn from it like any
// other.
QCoro::Task<RoundLogAddResult> RoundLogService::addNewAmmo(bool addToStock, Record details, QString itemId,
                                                           const models::TableItemKind& kind, QString notes,
                                                           qint64 rounds, QDateTime date,
                                                           std::optional<qint64> onHand) const
{
    const Record cleaned = newAmmoDetails(details);
    if (!cleaned.contains(QStringLiteral("caliber")))
        throw RoundLogException(kEnterCaliber);
    // This path needs no brand and ignores onHand; addEntry makes the remaining checks.
    if (!addToStock) {
        const std::optional<QString> label = roundLogLotLabel(cleaned);
        QCoro::Task<RoundLogAddResult> adding = addEntry(itemId, kind, notes, rounds, date, std::nullopt, label);
        co_return co_await adding;
    }
    if (!cleaned.contains(QStringLiteral("brand")))
        throw RoundLogException(kEnterBrand);
    // On hand means the amount before this use, so it must cover the rounds fired; otherwise
    // drawing from the new lot would fail in changeLot.
    if (!onHand || *onHand < rounds)
        throw RoundLogException(QStringLiteral("Rounds on hand must be at least the rounds fired (")
                                + QString::number(rounds) + QStringLiteral(")."));
    checkCanAdd(kind, rounds);

    const models::TableItemKind* kindPointer = &kind;
    Record newLot = cleaned;
    // The lot starts with the full amount and addEntry takes the use off: 50 on hand and 20 fired
    // leaves 30, with the use recorded in the lot's history.
    newLot.set(keys::quantity, *onHand);
    QFuture<QString> adding = database_->run(
        [database = database_, clock = clock_, kindPointer, itemId, notes, rounds, date, newLot](Connection& connection) {
            return data::inTransaction(connection, [&] {
                const RoundLogWork work(connection, *database, clock);
                // Called for its check alone: a missing item throws before the lot is saved.
                work.item(*kindPointer, itemId);
                // The lot must be saved before addEntry, which looks it up by id; sharing the
                // transaction ties the new lot to its first use.
                const QString lotId = work.lots().saveOn(connection, newLot);
                // The label can stay empty, as addEntry builds it from the lot.
                return work.addEntry(itemId, *kindPointer, notes, rounds, date, lotId, QString());
            });
        });
    const QString id = co_await adding;
    co_return RoundLogAddResult{id};
}

} // namespace services
