#include "app/services/csv/import_applying.h"

#include "app/data/record_keys.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/services/trust_store.h"
#include "app/util/local_days.h"

#include <QCoroFuture>
#include <QHash>

#include <algorithm>
#include <utility>

namespace services::csv {

namespace {

const QString kTrustNameField = QStringLiteral("trustName");
const QString kTrustId = QStringLiteral("trustId");

// The tables the firearm fix-ups can change, announced so that every list reads them again.
const QStringList kFixUpTables{"firearms", "bows", "photos", "documents", "cleaning_logs", "app_settings"};

void fixUpFirearms(data::Connection& connection)
{
    connection.exec(QStringLiteral(
        "UPDATE firearms SET firearm_type = 'Other' WHERE LOWER(TRIM(COALESCE(firearm_type, ''))) "
        "IN ('any other weapon (aow)', 'any other weapon', 'aow')"));
    data::AppDatabase::convertArcheryToBows(connection);
    for (const QString& table : kFixUpTables)
        connection.markUpdated(table);
}

// The trusts the rows name, found or created once per name during one import.
class TrustIds {
public:
    explicit TrustIds(const TrustStore& trusts) : trusts_(trusts) {}

    // The id of the trust of that name (trimmed, any case); created when there is none.
    QString of(data::Connection& connection, const QString& name)
    {
        const QString key = name.trimmed().toLower();
        if (const auto known = ids_.constFind(key); known != ids_.cend())
            return *known;
        const QString id = trusts_.findOrCreateOn(connection, name);
        ids_.insert(key, id);
        return id;
    }

    // Forgets every id, for after a rollback that may have removed trusts made since.
    void forget() { ids_.clear(); }

private:
    const TrustStore& trusts_;
    QHash<QString, QString> ids_;
};

// The row's map as the repository saves it: the trust name replaced by the trust's id. Takes
// the row's values.
data::Record toSave(data::Connection& connection, TrustIds& trusts, ImportRow& row)
{
    data::Record map = std::move(row.values);
    if (map.contains(kTrustNameField)) {
        const QString name = map.value(kTrustNameField).toString().trimmed();
        map.remove(kTrustNameField);
        if (!name.isEmpty())
            map.set(kTrustId, trusts.of(connection, name));
    }
    if (row.id)
        map.set(data::keys::id, *row.id);
    return map;
}

bool isWritten(ImportAction action)
{
    return action == ImportAction::create || action == ImportAction::update;
}

// Writes an import's rows on the database worker, inside the caller's transaction. A savepoint
// costs a copy of every page it touches that was stored before it began, so the rows first go all
// at once in one savepoint, begun with the caller's transaction, which copies little. When a row
// fails, none of that is kept, and the rows are written again in batches, each batch in one
// savepoint: a row that fails rolls back its batch, which is then written again row by row, each
// row in a savepoint of its own, up to the failing row, which so rolls back alone.
class ImportWriter {
public:
    ImportWriter(data::Connection& connection, const data::SyncRepository& repository, const TrustStore& trusts,
                 const PlannedRows& rows, const ProgressRelay& progress, const CancelToken& cancel, int total)
        : connection_(connection), repository_(repository), writer_(connection), trustIds_(trusts), rows_(rows),
          progress_(progress), cancel_(cancel), total_(total)
    {
    }

    // Writes every row, or those before the first that fails; gives that row's failure.
    std::exception_ptr writeAll()
    {
        if (writeAtOnce())
            return nullptr;
        trustIds_.forget();
        written_ = 0;
        for (size_t from = 0; from < rows_.size(); from += kBatchRows) {
            const size_t to = std::min(rows_.size(), from + kBatchRows);
            if (writeBatch(from, to))
                continue;
            trustIds_.forget();
            if (std::exception_ptr failure = writeOneByOne(from, to))
                return failure;
        }
        return nullptr;
    }

    int written() const { return written_; }

private:
    static constexpr size_t kBatchRows = 1024;

    // True when every row was written; otherwise nothing of them is. Progress goes a batch of rows
    // at a time.
    bool writeAtOnce()
    {
        data::Transaction all(connection_, data::Transaction::Failure::staysInside);
        int unreported = 0;
        try {
            for (size_t index = 0; index < rows_.size(); ++index) {
                if (!isWritten(rows_.action(index)))
                    continue;
                cancel_.throwIfRequested();
                write(index, kInSavepoint);
                if (++unreported == int(kBatchRows)) {
                    report(unreported);
                    unreported = 0;
                }
            }
            all.commit();
        } catch (const Cancelled&) {
            throw;
        } catch (...) {
            // Not recorded: the rows are written again batch by batch, which gives the failing row's cause.
            return false;
        }
        if (unreported > 0)
            report(unreported);
        return true;
    }

    // True when every row of the batch was written; otherwise nothing of it is.
    bool writeBatch(size_t from, size_t to)
    {
        data::Transaction batch(connection_, data::Transaction::Failure::staysInside);
        int written = 0;
        try {
            for (size_t index = from; index < to; ++index) {
                if (!isWritten(rows_.action(index)))
                    continue;
                cancel_.throwIfRequested();
                write(index, kInSavepoint);
                ++written;
            }
            batch.commit();
        } catch (const Cancelled&) {
            throw;
        } catch (...) {
            // Not recorded: the batch is written again row by row, which gives the failing row's cause.
            return false;
        }
        if (written > 0)
            report(written);
        return true;
    }

    // Writes the rows up to the first that fails, each in a savepoint of its own; gives that
    // row's failure.
    std::exception_ptr writeOneByOne(size_t from, size_t to)
    {
        for (size_t index = from; index < to; ++index) {
            if (!isWritten(rows_.action(index)))
                continue;
            cancel_.throwIfRequested();
            try {
                data::Transaction one(connection_, data::Transaction::Failure::staysInside);
                write(index, kInSavepoint);
                one.commit();
            } catch (const Cancelled&) {
                throw;
            } catch (...) {
                return std::current_exception();
            }
            report(1);
        }
        return nullptr;
    }

    void write(size_t index, const data::SaveOptions& options)
    {
        ImportRow row = rows_.written(index);
        const data::Record map = toSave(connection_, trustIds_, row);
        // A new row's record is written without looking for a stored one first.
        if (row.action == ImportAction::create)
            repository_.insertNewWith(writer_, map, options);
        else
            repository_.saveWith(writer_, map, options);
    }

    // Rows written again after a failure count once: the progress never goes back.
    void report(int more)
    {
        written_ += more;
        if (written_ <= reported_)
            return;
        reported_ = written_;
        progress_(JobProgress{written_, total_, 0, 0});
    }

    // Every row is written inside a savepoint, that of all rows, of its batch or its own: a lot and
    // its history row need no savepoint of their own.
    static inline const data::SaveOptions kInSavepoint{.ownTransaction = false};

    data::Connection& connection_;
    const data::SyncRepository& repository_;
    data::RowWriter writer_;
    TrustIds trustIds_;
    const PlannedRows& rows_;
    const ProgressRelay& progress_;
    const CancelToken& cancel_;
    const int total_;
    int written_ = 0;
    int reported_ = 0;
};

} // namespace

QCoro::Task<int> applyImport(data::SyncRepository repository, ImportPlan plan, ProgressRelay progress, CancelToken cancel)
{
    const int total = plan.toWrite();
    if (total == 0)
        co_return 0;
    const bool firearms = repository.table().sqlName() == QStringLiteral("firearms");

    // The job makes each row from the plan as it writes it; the plan itself is shared, not copied.
    QFuture<int> future =
        repository.database().run([repository, rows = plan.rows, progress, cancel, firearms, total](data::Connection& c) {
            // One reading of the clock stamps every row: each reading asks the system for the
            // local zone, which costs more than writing a row.
            const QDateTime now = repository.clock()().toUTC();
            const data::SyncRepository stamping = repository.withClock([now] { return now; });
            const TrustStore trusts(stamping.database(), stamping.clock());
            const JobLocalDays localDays(rows.localDays());
            data::Transaction whole(c);
            ImportWriter writer(c, stamping, trusts, rows, progress, cancel, total);
            std::exception_ptr failure = writer.writeAll();
            if (!failure && writer.written() > 0 && firearms) {
                try {
                    data::Transaction fixUps(c, data::Transaction::Failure::staysInside);
                    fixUpFirearms(c);
                    fixUps.commit();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            cancel.throwIfRequested();
            whole.commit();
            if (failure)
                std::rethrow_exception(failure);
            return writer.written();
        });
    const int written = co_await future;
    co_return written;
}

} // namespace services::csv
