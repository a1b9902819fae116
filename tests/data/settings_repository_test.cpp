/*
 * Runs the settings repository against a collection database: a read of a key with no row, two
 * writes to the same key, and a watch on one key while another is written. Repositories are made
 * over the fixture's database, and the write test gives them a fixed clock so that the stored time
 * can be compared exactly. Where the stored form matters, the table is read with plain SQL instead
 * of through the repository.
 */
#include "app/data/settings_repository.h"

#include "app/data/statement.h"
#include "support/collection_fixture.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using data::SettingsRepository;

namespace {

// Joins key, value and time in SQL, so one compare covers whole rows, and a duplicate row would
// show as a second entry.
QStringList storedRows(data::AppDatabase& db)
{
    return runOn(db, [](data::Connection& connection) {
        QStringList rows;
        data::Statement select = connection.prepare(QStringLiteral("SELECT key || '=' || value || '@' || updated_at FROM app_settings"));
        while (select.step())
            rows.append(select.text(0));
        return rows;
    });
}

} // namespace

TEST(SettingsRepositoryTest, readOfAKeyNeverWritten_givesNothing)
{
    CollectionFixture fixture;
    EXPECT_EQ(await(SettingsRepository(fixture.db).read(QStringLiteral("estate_info"))), std::nullopt);
}

TEST(SettingsRepositoryTest, writingAKeyTwice_leavesOneRowWithTheSecondValueAndTimeInUtc)
{
    CollectionFixture fixture;
    const qint64 first = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 9, 123), Qt::UTC).toMSecsSinceEpoch();
    await(SettingsRepository(fixture.db, fixedClock(QDateTime::fromMSecsSinceEpoch(first)))
              .write(QStringLiteral("estate_info"), QStringLiteral("{}")));
    // The second clock is 60'000 ms later, so 09:07:09.123 becomes 09:08:09.123.
    // fromMSecsSinceEpoch gives a local time, so the Z in the expected text also shows that the
    // write turns it into UTC.
    await(SettingsRepository(fixture.db, fixedClock(QDateTime::fromMSecsSinceEpoch(first + 60'000)))
              .write(QStringLiteral("estate_info"), QStringLiteral("{\"keysLocation\":\"Desk\"}")));

    EXPECT_EQ(storedRows(fixture.db),
              QStringList{QStringLiteral("estate_info={\"keysLocation\":\"Desk\"}@2024-03-05T09:08:09.123Z")});
    EXPECT_EQ(await(SettingsRepository(fixture.db).read(QStringLiteral("estate_info"))),
              QStringLiteral("{\"keysLocation\":\"Desk\"}"));
}

TEST(SettingsRepositoryTest, watch_followsTheValueOfItsKeyOnly)
{
    CollectionFixture fixture;
    const SettingsRepository settings(fixture.db);
    auto watched = settings.watch(QStringLiteral("estate_info"));
    // The predicate takes anything, so this is the first value the watch gives: nothing, as the
    // key has no row yet.
    EXPECT_EQ(waitUntil(*watched, [](const std::optional<QString>&) { return true; }), std::nullopt);
    // Written first, so that a watch that mixed up keys would give x to the wait below.
    await(settings.write(QStringLiteral("other"), QStringLiteral("x")));
    await(settings.write(QStringLiteral("estate_info"), QStringLiteral("{}")));
    EXPECT_EQ(waitUntil(*watched, [](const std::optional<QString>& v) { return v.has_value(); }), QStringLiteral("{}"));
}
