#pragma once

#include "app/data/app_database.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "support/wait_for.h"

#include <QStringList>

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

// Saves count records of the kind in one transaction as the program saves each one, the i-th as
// row makes it, and gives their ids.
inline QStringList saveEach(data::AppDatabase& database, const models::ItemKind& kind, int count,
                            std::function<data::Record(int)> row)
{
    const data::SyncRepository repository = kind.repo(database);
    return await(database.run([repository, count, row](data::Connection& connection) {
        data::Transaction whole(connection);
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids << repository.saveOn(connection, row(i));
        whole.commit();
        return ids;
    }));
}
