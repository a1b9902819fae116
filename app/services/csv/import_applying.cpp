#include "app/services/csv/import_applying.h"

#include "app/data/record_keys.h"
#include "app/data/transaction.h"
#include "app/services/trust_store.h"

#include <QCoroFuture>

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

// The row's map as the repository saves it: the trust name replaced by the trust's id.
data::Record toSave(data::Connection& connection, const TrustStore& trusts, const ImportRow& row)
{
    data::Record map = row.values;
    if (map.contains(kTrustNameField)) {
        const QString name = map.value(kTrustNameField).toString().trimmed();
        map.remove(kTrustNameField);
        if (!name.isEmpty())
            map.set(kTrustId, trusts.findOrCreateOn(connection, name));
    }
    if (row.id)
        map.set(data::keys::id, *row.id);
    return map;
}

} // namespace

QCoro::Task<int> applyImport(data::SyncRepository repository, ImportPlan plan, std::shared_ptr<ImportProgress> progress)
{
    std::vector<ImportRow> rows;
    for (ImportRow& row : plan.rows) {
        if (row.action == ImportAction::create || row.action == ImportAction::update)
            rows.push_back(std::move(row));
    }
    if (rows.empty())
        co_return 0;
    // The job reads the watch through a plain pointer: this frame keeps it alive until the job is done.
    ImportProgress* watch = progress.get();
    const bool firearms = repository.table().sqlName() == QStringLiteral("firearms");
    const TrustStore trusts(repository.database(), repository.clock());

    QFuture<int> future = repository.database().run([repository, trusts, rows, watch, firearms](data::Connection& c) {
        const int total = int(rows.size());
        data::Transaction whole(c);
        int written = 0;
        std::exception_ptr failure;
        for (const ImportRow& row : rows) {
            if (watch && watch->isCancelled())
                throw ImportCancelled();
            try {
                data::Transaction one(c, data::Transaction::Failure::staysInside);
                repository.saveOn(c, toSave(c, trusts, row));
                one.commit();
            } catch (...) {
                failure = std::current_exception();
                break;
            }
            ++written;
            if (watch)
                emit watch->advanced(written, total);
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
        if (watch && watch->isCancelled())
            throw ImportCancelled();
        whole.commit();
        if (failure)
            std::rethrow_exception(failure);
        return written;
    });
    const int written = co_await future;
    co_return written;
}

} // namespace services::csv

#include "moc_import_applying.cpp"
