#pragma once

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/live_query.h"
#include "support/test_app_database.h"
#include "support/wait_for.h"

#include <QCoroSignal>

#include <memory>

// A new encrypted collection file in a private temporary folder, opened as the application opens
// it: the first job creates the schema.
struct CollectionFixture : TestAppDatabase {
    // Shared as AppState shares it: coroutines take the database this way.
    data::SharedDatabase database = std::make_shared<data::AppDatabase>(data::openEncryptedExecutor(file, key));
    data::AppDatabase& db = *database;
};

// Runs f(Connection&) on the database worker and waits for it; rethrows its failure.
template <class F>
auto runOn(data::AppDatabase& db, F f)
{
    return await(db.run(std::move(f)));
}

// Lets the live query deliver until its latest result satisfies the predicate.
template <class T, class P>
const T& waitUntil(data::LiveQuery<T>& query, P predicate)
{
    while (!query.value() || !predicate(*query.value()))
        awaitSignal(qCoro(&query, &data::LiveQueryBase::updated));
    return *query.value();
}
