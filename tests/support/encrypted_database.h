#pragma once

#include "app/data/db_open.h"
#include "app/security/database_key_manager.h"

#include <QTemporaryDir>

#include <memory>

// A fresh encrypted database file in a private temporary folder, opened on its own worker.
struct EncryptedDatabase {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("collection.db"));
    QString key = security::DatabaseKeyManager::generateHexKey();
    std::unique_ptr<data::DatabaseWorker> worker = data::openEncryptedExecutor(file, key);
};
