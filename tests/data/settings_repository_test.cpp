#include "app/data/settings_repository.h"

#include "app/data/statement.h"
#include "support/collection_fixture.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using data::SettingsRepository;

namespace {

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
    await(SettingsRepository(fixture.db, fixedClock(QDateTime::fromMSecsSinceEpoch(first + 60'000)))
              .write(QStringLiteral("estate_info"), QStringLiteral("{\"keysLocation\":\"Desk\"}")));

    EXPECT_EQ(storedRows(fixture.db),
              QStringList{QStringLiteral("estate_info={\"keysLocation\":\"Desk\"}@2024-03-05T09:08:09.123Z")});
    EXPECT_EQ(await(SettingsRepository(fixture.db).read(QStringLiteral("estate_info"))),
              QStringLiteral("{\"keysLocation\":\"Desk\"}"));
}

TEST(SettingsRepositoryTest, watchHomeLayout_givesTheStandardLayoutAtOnceAndThenTheSavedOneNormalized)
{
    CollectionFixture fixture;
    const SettingsRepository settings(fixture.db);
    auto layouts = settings.watchHomeLayout();
    auto raw = settings.watch();
    EXPECT_EQ(waitUntil(*layouts, [](const models::HomeLayout&) { return true; }), models::HomeLayout::standard());
    EXPECT_EQ(waitUntil(*raw, [](const std::optional<QString>&) { return true; }), std::nullopt);

    models::HomeSection pistols;
    pistols.id = QStringLiteral("pistols");
    pistols.kindId = QStringLiteral("firearm");
    pistols.type = QStringLiteral("Pistol");
    pistols.width = 2;
    pistols.row = 7;
    pistols.col = 2;
    await(settings.saveHomeLayout(models::HomeLayout{{pistols}}));

    const QString expected = QStringLiteral(
        "{\"version\":2,\"sections\":[{\"id\":\"pistols\",\"kind\":\"firearm\",\"type\":\"Pistol\",\"width\":2,"
        "\"row\":0,\"col\":2}]}");
    EXPECT_EQ(waitUntil(*raw, [](const std::optional<QString>& v) { return v.has_value(); }), expected);
    const models::HomeLayout& saved =
        waitUntil(*layouts, [](const models::HomeLayout& layout) { return layout.sections.size() == 1; });
    EXPECT_EQ(saved.encode(), expected) << "stored rows renumbered from 0, key order kept";
}

TEST(SettingsRepositoryTest, anUnreadableStoredLayout_decodesToTheStandardLayout)
{
    CollectionFixture fixture;
    const SettingsRepository settings(fixture.db);
    await(settings.write(models::kHomeLayoutKey, QStringLiteral("{not json")));
    auto layouts = settings.watchHomeLayout();
    EXPECT_EQ(waitUntil(*layouts, [](const models::HomeLayout&) { return true; }).encode(),
              models::HomeLayout::standard().encode());
}
