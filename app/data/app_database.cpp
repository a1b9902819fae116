/*
 * Brings a collection file to the current schema when it is opened. The constructor gives the
 * worker an open step that runs prepareSchema, and the stored version picks one of four paths:
 * tidy a current file, create a new one, add indexes to a newer one, or upgrade an older one.
 * Creation is driven by the list from allTables and ends in createIndexes, which the path for
 * newer files uses too. The tidying of a current file walks the list from itemTables instead.
 */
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

namespace data {

namespace {

void recordVersion(Connection& connection, int version)
{
    connection.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version) + u';');
}

// Earlier builds gave each item table a partial index of its active rows, named after the table;
// a collection holds the record indexes alone, so a file that still has them loses them.
void dropActiveItemIndexes(Connection& connection)
{
    QStringList found;
    {
        // The block ends this statement's life before the drops below, as SQLite refuses to drop
        // an index while a read on the same connection is still open.
        Statement index =
            connection.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        for (const TableDeclaration* table : AppDatabase::itemTables()) {
            const QString name = table->sqlName() + QStringLiteral("_active");
            // The one statement serves each table in turn; SQLite takes a new binding only after a
            // reset. For the firearms table the name looked for is "firearms_active".
            index.reset();
            index.bind(1, name);
            if (index.step())
                found.append(name);
        }
    }
    // The usual case for a current file: opening it then starts no transaction and writes nothing.
    if (found.isEmpty())
        return;
    inTransaction(connection, [&] {
        for (const QString& name : found)
            connection.exec(QStringLiteral("DROP INDEX ") + quoteIdentifier(name));
    });
}

} // namespace

AppDatabase::AppDatabase(std::unique_ptr<DatabaseWorker> worker) : worker_(std::move(worker))
{
    // The parameter was emptied by the move, so the member is used. The step captures nothing and
    // so does not depend on this object's address or lifetime.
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

// With schemaVersion 14, a stored 14 takes the first branch, 0 the second, 15 the third, and 9
// falls through to the upgrade. The order matters: the upgrade at the end relies on 0 and newer
// versions having returned before it.
void AppDatabase::prepareSchema(Connection& connection)
{
    const int stored = storedUserVersion(connection);
    if (stored == schemaVersion) {
        // A current file is left as it is, but for what earlier builds added to it.
        dropActiveItemIndexes(connection);
        return;
    }
    // SQLite reports 0 for a file whose version was never set, which is how a new file is told
    // apart.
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
    // Tables come first, because an index can be made only on a table that exists; createIndexes
    // then finds the optional tables too.
    for (const TableDeclaration* table : allTables())
        connection.exec(table->createTableSql());
    createIndexes(connection);
}

void AppDatabase::createIndexes(Connection& connection)
{
    // IF NOT EXISTS covers the index name only: photos and cleaning_logs themselves must exist, or
    // the statement fails. The tables below are tested first, since a file may lack them.
    connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS photos_item ON photos (item_type, item_id)"));
    connection.exec(
        QStringLiteral("CREATE INDEX IF NOT EXISTS cleaning_logs_item ON cleaning_logs (item_type, item_id)"));
    if (tableExists(connection, QStringLiteral("documents")))
        connection.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS documents_item ON documents (item_type, item_id)"));
    // used_on comes last, so the entries of one item lie together in the index, ordered by that
    // column.
    if (tableExists(connection, QStringLiteral("round_logs")))
        connection.exec(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS round_logs_item ON round_logs (item_type, item_id, used_on)"));
    if (tableExists(connection, QStringLiteral("ammo_changes")))
        connection.exec(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ammo_changes_lot ON ammo_changes (lot_id, changed_at)"));
}

void AppDatabase::convertArcheryToBows(Connection& connection)
{
    // The qualification is needed: inside this member the bare name would find the member itself
    // and call it without end.
    data::convertArcheryToBows(connection);
}

} // namespace data
