#include "app/services/csv/import_applying.h"

#include "app/data/record_keys.h"
#include "app/data/transaction.h"
#include "app/services/trust_store.h"

#include <QCoroFuture>

namespace services::csv {

namespace {

const QString kTrustName = QStringLiteral("trustName");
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

// The row's map as the repository saves it: the trust name replaced by the trust's id.
data::Record toSave(data::Connection& connection, const TrustStore& trusts, const ImportRow& row)
{
    data::Record map = row.values;
    if (map.contains(kTrustName)) {
        const QString name = map.value(kTrustName).toString().trimmed();
        map.remove(kTrustName);
        if (!name.isEmpty())
            map.set(kTrustId, trusts.findOrCreateOn(connection, name));
    }
    if (row.id)
        map.set(data::keys::id, *row.id);
    return map;
}

} // namespace

QCoro::Task<int> applyImport(data::SyncRepository repository, ImportPlan plan, ProgressRelay progress, CancelToken cancel)
{
    std::vector<ImportRow> rows;
    for (ImportRow& row : plan.rows) {
        if (row.action == ImportAction::create || row.action == ImportAction::update)
            rows.push_back(std::move(row));
    }
    if (rows.empty())
        co_return 0;
    const bool firearms = repository.table().sqlName() == QStringLiteral("firearms");
    const TrustStore trusts(repository.database(), repository.clock());

    QFuture<int> future = repository.database().run([repository, trusts, rows, progress, cancel, firearms](data::Connection& c) {
        const int total = int(rows.size());
        data::Transaction whole(c);
        int written = 0;
        std::exception_ptr failure;
        for (const ImportRow& row : rows) {
            cancel.throwIfRequested();
            try {
                data::Transaction one(c, data::Transaction::Failure::staysInside);
                repository.saveOn(c, toSave(c, trusts, row));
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
