#pragma once

#include "support/wait_for.h"

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/security/database_key_manager.h"

#include <QTemporaryDir>

#include <memory>

// A collection file in a private temporary folder with its own key. open() makes an AppDatabase
// over a fresh encrypted worker; rawWorker() a worker that only keys the file (to build or inspect
// a file without the schema set-up). EncryptedDatabase and CollectionFixture build on it.
struct TestAppDatabase {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("collection.db"));
    QString key = security::DatabaseKeyManager::generateHexKey();

    std::unique_ptr<data::AppDatabase> open() const
    {
        return std::make_unique<data::AppDatabase>(data::openEncryptedExecutor(file, key));
    }
    std::unique_ptr<data::DatabaseWorker> rawWorker() const { return data::openEncryptedExecutor(file, key); }
    // Opens the file as the application does, runs one statement (the first job sets up or upgrades
    // the schema) and closes it again.
    void openOnce() const
    {
        auto db = open();
        await(db->run([](data::Connection& c) { c.prepare(QStringLiteral("SELECT 1")).run(); }));
    }

    // Runs f(Connection&) on a raw worker (no schema set-up) and closes it again.
    template <class F>
    auto raw(F f) const
    {
        auto worker = rawWorker();
        return await(worker->run(std::move(f)));
    }
};
