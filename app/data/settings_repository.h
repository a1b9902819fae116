#pragma once

#include "app/data/app_database.h"
#include "app/data/live_query.h"
#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace data {

// The settings that belong to the collection (and so travel with its backups): one text value
// per key in "app_settings", each with the time of its last write in UTC. Holds nothing but the
// database; make one wherever it is needed.
class SettingsRepository {
public:
    explicit SettingsRepository(AppDatabase& database, Clock clock = systemClock());

    // The value stored under the key; none when there is no row.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    // Stores the value under the key with the current time in UTC, in one upsert.
    QCoro::Task<> write(QString key, QString value) const;

    // The live value under the key: none while the row is absent; again after every write to
    // app_settings. What a value means is for its reader (the home layout decodes its own).
    std::unique_ptr<LiveQuery<std::optional<QString>>> watch(QString key, QObject* parent = nullptr) const;

    // The value under the key, on the worker's connection.
    static std::optional<QString> readOn(Connection& connection, const QString& key);
    // The write, on the worker's connection (inside the caller's transaction, if any).
    static void writeOn(Connection& connection, const QString& key, const QString& value, const DateTimeValue& now);

private:
    AppDatabase* database_;
    Clock clock_;
};

} // namespace data
