#include "app/data/app_database.h"

#include "app/data/archery_conversion.h"
#include "app/data/schema_migrations.h"
#include "app/data/schema_queries.h"
#include "app/data/tables/accessories.h"
#include "app/data/tables/ammo_changes.h"
#include "app/data/tables/ammo_lots.h"
#include "app/data/tables/app_settings.h"
#include "app/data/tables/bows.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/data/tables/documents.h"
#include "app/data/tables/firearms.h"
#include "app/data/tables/optics.h"
#include "app/data/tables/photos.h"
#include "app/data/tables/round_logs.h"
#include "app/data/tables/suppressors.h"
#include "app/data/tables/trusts.h"
#include "app/data/transaction.h"

#include <algorithm>

namespace data {

namespace {

void recordVersion(Connection& connection, int version)
{
    connection.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version) + u';');
}

void createActiveItemIndexes(Connection& connection)
{
    // The active items of each kind (neither deleted nor archived) with the columns their home
    // tiles count by: the live counts and the tiles read these few pages, not the whole table.
    // The condition is written as the readers write theirs, so that SQLite takes the index.
    static const std::pair<const char*, QStringList> indexed[] = {
        {"firearms", {QStringLiteral("firearm_type"), QStringLiteral("caliber")}},
        {"suppressors", {QStringLiteral("caliber")}},
        {"bows", {QStringLiteral("bow_type")}},
        {"accessories", {QStringLiteral("category")}},
        {"ammo_lots", {QStringLiteral("caliber")}},
    };
    for (const auto& [name, columns] : indexed) {
        const QString table = QString::fromLatin1(name);
        const QStringList present = columnNames(connection, table);
        const bool ready = std::all_of(columns.begin(), columns.end(), [&](const QString& c) { return present.contains(c); })
                           && present.contains(QStringLiteral("deleted")) && present.contains(QStringLiteral("archived"));
        if (!ready)
            continue;
        // The condition's own columns are held too, so that a reader needs the index alone.
        connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_active ON %1 (%2, deleted, archived) "
                                       "WHERE \"deleted\" = 0 AND coalesce(\"archived\", 0) = 0")
                            .arg(table, columns.join(QStringLiteral(", "))));
    }
}

} // namespace

AppDatabase::AppDatabase(std::unique_ptr<DatabaseWorker> worker) : worker_(std::move(worker))
{
    worker_->addOpenStep([](Connection& connection) { prepareSchema(connection); });
}

const TableDeclaration& AppDatabase::firearms() const { return firearmsTable(); }
const TableDeclaration& AppDatabase::suppressors() const { return suppressorsTable(); }
const TableDeclaration& AppDatabase::optics() const { return opticsTable(); }
const TableDeclaration& AppDatabase::ammoLots() const { return ammoLotsTable(); }
const TableDeclaration& AppDatabase::accessories() const { return accessoriesTable(); }
const TableDeclaration& AppDatabase::photos() const { return photosTable(); }
const TableDeclaration& AppDatabase::cleaningLogs() const { return cleaningLogsTable(); }
const TableDeclaration& AppDatabase::documents() const { return documentsTable(); }
const TableDeclaration& AppDatabase::appSettings() const { return appSettingsTable(); }
const TableDeclaration& AppDatabase::bows() const { return bowsTable(); }
const TableDeclaration& AppDatabase::ammoChanges() const { return ammoChangesTable(); }
const TableDeclaration& AppDatabase::trusts() const { return trustsTable(); }
const TableDeclaration& AppDatabase::roundLogs() const { return roundLogsTable(); }

const std::vector<const TableDeclaration*>& AppDatabase::allTables()
{
    static const std::vector<const TableDeclaration*> tables = {
        &firearmsTable(),     &suppressorsTable(), &opticsTable(),     &ammoLotsTable(), &accessoriesTable(),
        &photosTable(),       &cleaningLogsTable(), &documentsTable(), &appSettingsTable(), &bowsTable(),
        &ammoChangesTable(), &trustsTable(),       &roundLogsTable(),
    };
    return tables;
}

const std::vector<const TableDeclaration*>& AppDatabase::itemTables()
{
    static const std::vector<const TableDeclaration*> tables = {
        &firearmsTable(), &suppressorsTable(), &bowsTable(), &accessoriesTable(), &ammoLotsTable(),
    };
    return tables;
}

void AppDatabase::prepareSchema(Connection& connection)
{
    const int stored = storedUserVersion(connection);
    if (stored == schemaVersion) {
        // A collection written before the active-item indexes existed gets them now; nothing
        // else of a current file is touched.
        createActiveItemIndexes(connection);
        return;
    }
    if (stored == 0) {
        // One unit: a failure leaves an empty file that the next open creates again.
        inTransaction(connection, [&] {
            createAll(connection);
            recordVersion(connection, schemaVersion);
        });
        return;
    }
    if (stored > schemaVersion) {
        // Written by a later release: no step runs and the stored version stays, so that release
        // does not take the file for one that still needs its own upgrade.
        createIndexes(connection);
        return;
    }
    upgradeSchema(connection, stored);
}

void AppDatabase::createAll(Connection& connection)
{
    for (const TableDeclaration* table : allTables())
        connection.exec(table->createTableSql());
    createIndexes(connection);
}

void AppDatabase::createIndexes(Connection& connection)
{
    connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS photos_item ON photos (item_type, item_id)"));
    connection.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS cleaning_logs_item ON cleaning_logs (item_type, item_id)"));
    if (tableExists(connection, QStringLiteral("documents")))
        connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS documents_item ON documents (item_type, item_id)"));
    if (tableExists(connection, QStringLiteral("round_logs")))
        connection.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS round_logs_item ON round_logs (item_type, item_id, used_on)"));
    if (tableExists(connection, QStringLiteral("ammo_changes")))
        connection.exec(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ammo_changes_lot ON ammo_changes (lot_id, changed_at)"));
    createActiveItemIndexes(connection);
}

void AppDatabase::convertArcheryToBows(Connection& connection)
{
    data::convertArcheryToBows(connection);
}

} // namespace data
