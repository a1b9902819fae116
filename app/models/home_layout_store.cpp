/*
 * Ties the home layout to its one settings entry: a live query decodes it on the database worker,
 * and a coroutine writes the normalized text, which makes that query run again.
 */
#include "app/models/home_layout_store.h"

#include "app/data/settings_repository.h"
#include "app/data/tables/app_settings.h"

namespace models {

std::unique_ptr<data::LiveQuery<HomeLayout>> watchHomeLayout(data::AppDatabase& database, QObject* parent)
{
    return std::make_unique<data::LiveQuery<HomeLayout>>(
        database.worker(), QSet<QString>{data::appSettingsTable().sqlName()},
        [](data::Connection& connection) {
            return HomeLayout::decode(data::SettingsRepository::readOn(connection, kHomeLayoutKey));
        },
        parent);
}

QCoro::Task<> saveHomeLayout(data::SharedDatabase database, HomeLayout layout, Clock clock)
{
    const QString text = layout.normalized().encode();
    // The by-value parameters and these locals live in the coroutine's frame, so they last until
    // the awaited write ends.
    const data::SettingsRepository settings(*database, std::move(clock));
    QCoro::Task<> writing = settings.write(kHomeLayoutKey, text);
    co_await writing;
}

} // namespace models
