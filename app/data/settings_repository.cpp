/*
 * Reads, writes and watches single text values by key, passing the work to the database worker.
 * The static readOn and writeOn do the SQL on the worker's connection; the coroutines and the live
 * query wrap them, so a one-off read and a watched one give the same answer.
 */
#include "app/data/settings_repository.h"

#include "app/data/statement.h"
#include "app/data/table_writes.h"
#include "app/data/tables/app_settings.h"

#include <QCoroFuture>

namespace data {

SettingsRepository::SettingsRepository(AppDatabase& database, Clock clock)
    : database_(&database), clock_(std::move(clock))
{
}

std::optional<QString> SettingsRepository::readOn(Connection& connection, const QString& key)
{
    const std::vector<Row> rows = selectRows(connection, appSettingsTable(), QStringLiteral("WHERE \"key\" = ?"), {key});
    if (rows.empty())
        return std::nullopt;
    // The key is the table's primary key, so there is at most one row.
    return AppSetting(rows.front()).value();
}

void SettingsRepository::writeOn(Connection& connection, const QString& key, const QString& value,
                                 const DateTimeValue& now)
{
    upsertRecord(connection, AppSettingsCompanion::insert(key, value, now));
}

QCoro::Task<std::optional<QString>> SettingsRepository::read(QString key) const
{
    // The job captures only the key, because readOn is static and needs nothing of this object.
    QFuture<std::optional<QString>> future =
        database_->run([key](Connection& connection) { return readOn(connection, key); });
    co_return co_await future;
}

QCoro::Task<> SettingsRepository::write(QString key, QString value) const
{
    // Milliseconds become microseconds: 1,500 gives 1,500,000. The clock is read before the job is
    // queued, so a wait behind other jobs does not shift the stored time.
    const DateTimeValue now = DateTimeValue::utc(clock_().toMSecsSinceEpoch() * 1000);
    QFuture<void> future =
        database_->run([key, value, now](Connection& connection) { writeOn(connection, key, value, now); });
    co_await future;
}

std::unique_ptr<LiveQuery<std::optional<QString>>> SettingsRepository::watch(QString key, QObject* parent) const
{
    return std::make_unique<LiveQuery<std::optional<QString>>>(
        database_->worker(), QSet<QString>{appSettingsTable().sqlName()},
        [key](Connection& connection) { return readOn(connection, key); }, parent);
}

} // namespace data
