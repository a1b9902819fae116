#pragma once

#include "support/test_app_database.h"

#include <memory>

// A fresh encrypted database file in a private temporary folder, opened on its own worker.
struct EncryptedDatabase : TestAppDatabase {
    std::unique_ptr<data::DatabaseWorker> worker = rawWorker();
};
