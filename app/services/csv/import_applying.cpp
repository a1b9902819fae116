#include "app/services/csv/import_applying.h"

#include "app/data/record_keys.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/services/trust_store.h"

#include <QCoroFuture>
#include <QHash>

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

private:
    const TrustStore& trusts_;
    QHash<QString, QString> ids_;
};

// The row's map as the repository saves it: the trust name replaced by the trust's id.
data::Record toSave(data::Connection& connection, TrustIds& trusts, const ImportRow& row)
{
    data::Record map = row.values;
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

} // namespace

QCoro::Task<int> applyImport(data::SyncRepository repository, ImportPlan plan, ProgressRelay progress, CancelToken cancel)
{
    const int total = plan.toWrite();
    if (total == 0)
        co_return 0;
    const bool firearms = repository.table().sqlName() == QStringLiteral("firearms");
    const TrustStore trusts(repository.database(), repository.clock());

    // The job makes each row from the plan as it writes it; the plan itself is shared, not copied.
    QFuture<int> future = repository.database().run(
        [repository, trusts, rows = plan.rows, progress, cancel, firearms, total](data::Connection& c) {
            data::Transaction whole(c);
            data::RowWriter writer(c);
            TrustIds trustIds(trusts);
            int written = 0;
            std::exception_ptr failure;
            for (size_t index = 0; index < rows.size(); ++index) {
                const ImportAction action = rows.action(index);
                if (action != ImportAction::create && action != ImportAction::update)
                    continue;
                cancel.throwIfRequested();
                try {
                    data::Transaction one(c, data::Transaction::Failure::staysInside);
                    const data::Record map = toSave(c, trustIds, rows[index]);
                    // A new row's record is written without looking for a stored one first.
                    if (action == ImportAction::create)
                        repository.insertNewWith(writer, map);
                    else
                        repository.saveWith(writer, map);
                    one.commit();
                } catch (...) {
                    failure = std::current_exception();
                    break;
                }
                ++written;
                progress(JobProgress{written, total, 0, 0});
            }
            if (!failure && written > 0 && firearms) {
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
            return written;
        });
    const int written = co_await future;
    co_return written;
}

} // namespace services::csv

