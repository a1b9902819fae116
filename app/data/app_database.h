#pragma once

#include "app/data/database_worker.h"
#include "app/data/shared_database.h"
#include "app/data/table_declaration.h"

#include <memory>
#include <utility>
#include <vector>

namespace data {

// The open collection database: the thirteen tables of the file, schema version 14, and what
// happens on open. Constructing it adds an open step to the worker: when the first job opens the
// file (after the key set-up), the stored version is read and a new file is created, an older
// one upgraded; a failure there fails that first job. Nothing touches the file before it.
class AppDatabase {
public:
    static constexpr int schemaVersion = 14;

    explicit AppDatabase(std::unique_ptr<DatabaseWorker> worker);
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    DatabaseWorker& worker() const { return *worker_; }

    // Runs f(Connection&) on the database worker; see DatabaseWorker::run.
    template <class F>
    auto run(F f)
    {
        return worker_->run(std::move(f));
    }

    // The table declarations, the same objects for the life of the process.
    const TableDeclaration& firearms() const;
    const TableDeclaration& suppressors() const;
    const TableDeclaration& optics() const;
    const TableDeclaration& ammoLots() const;
    const TableDeclaration& accessories() const;
    const TableDeclaration& photos() const;
    const TableDeclaration& cleaningLogs() const;
    const TableDeclaration& documents() const;
    const TableDeclaration& appSettings() const;
    const TableDeclaration& bows() const;
    const TableDeclaration& ammoChanges() const;
    const TableDeclaration& trusts() const;
    const TableDeclaration& roundLogs() const;

    // The thirteen tables in schema order, which is also the order a new file creates them.
    static const std::vector<const TableDeclaration*>& allTables();
    // The item tables: firearms, suppressors, bows, accessories, ammo_lots.
    static const std::vector<const TableDeclaration*>& itemTables();

    // The open step: reads the stored version and creates or upgrades. Run on the worker.
    static void prepareSchema(Connection& connection);
    // Creates every table and index of a new file.
    static void createAll(Connection& connection);
    // Creates the five indexes of the file (by item and by lot), those of optional tables only when
    // the table exists.
    static void createIndexes(Connection& connection);

    // Moves archery firearms into bows (also run after a restore and a CSV import, inside the
    // caller's transaction).
    static void convertArcheryToBows(Connection& connection);

private:
    std::unique_ptr<DatabaseWorker> worker_;
};

} // namespace data
