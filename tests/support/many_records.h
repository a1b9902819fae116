#pragma once

#include "app/data/app_database.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "support/wait_for.h"

#include <functional>

// Writes count records of the kind in one transaction, the i-th as row makes it: a large
// collection made in seconds.
inline void saveMany(data::AppDatabase& database, const models::ItemKind& kind, int count,
                     std::function<data::Record(int)> row)
{
    const data::SyncRepository repository = kind.repo(database);
    await(database.run([repository, count, row](data::Connection& connection) {
        data::Transaction whole(connection);
        data::RowWriter writer(connection);
        for (int i = 0; i < count; ++i)
            repository.insertNewWith(writer, row(i));
        whole.commit();
        return 0;
    }));
}
