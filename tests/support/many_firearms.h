#pragma once

#include "app/data/app_database.h"
#include "app/data/repository.h"
#include "app/data/shared_database.h"
#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "support/wait_for.h"

// Saves that many firearms of make "Make" in one transaction, their models numbered from "00000",
// as a file written over time holds them; the window's live lists hear of them once, at the end.
inline void saveManyFirearms(const data::SharedDatabase& database, int count)
{
    await(database->run([database, count](data::Connection& connection) {
        data::Transaction transaction(connection);
        const data::SyncRepository firearms = models::firearmKind().repo(*database);
        for (int i = 0; i < count; ++i)
            firearms.saveOn(connection, data::Record{{QStringLiteral("make"), QStringLiteral("Make")},
                                                     {QStringLiteral("model"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))}});
        transaction.commit();
    }));
}
