/*
 * Checks the home layout against a settings repository on a test collection. One test opens a
 * decoded watch and a raw watch on the same key before saving, so both streams first report the
 * unset state and then the saved text; the other stores broken text first and then watches it.
 */
#include "app/models/home_layout_store.h"

#include "app/data/settings_repository.h"
#include "support/collection_fixture.h"

#include <gtest/gtest.h>

TEST(HomeLayoutStoreTest, watch_givesTheStandardLayoutAtOnceAndThenTheSavedOneNormalized)
{
    CollectionFixture fixture;
    auto layouts = models::watchHomeLayout(fixture.db);
    auto raw = data::SettingsRepository(fixture.db).watch(models::kHomeLayoutKey);
    EXPECT_EQ(waitUntil(*layouts, [](const models::HomeLayout&) { return true; }), models::HomeLayout::standard());
    EXPECT_EQ(waitUntil(*raw, [](const std::optional<QString>&) { return true; }), std::nullopt);

    models::HomeSection pistols;
    pistols.id = QStringLiteral("pistols");
    pistols.kindId = QStringLiteral("firearm");
    pistols.type = QStringLiteral("Pistol");
    pistols.width = 2;
    // This is the only tile, so row 7 becomes row 0 on saving while column 2 stays, as the
    // expected text shows.
    pistols.row = 7;
    pistols.col = 2;
    await(models::saveHomeLayout(fixture.database, models::HomeLayout{{pistols}}));

    const QString expected = QStringLiteral(
        "{\"version\":2,\"sections\":[{\"id\":\"pistols\",\"kind\":\"firearm\",\"type\":\"Pistol\",\"width\":2,"
        "\"row\":0,\"col\":2}]}");
    EXPECT_EQ(waitUntil(*raw, [](const std::optional<QString>& v) { return v.has_value(); }), expected);
    // The standard layout has five sections, so a size of one can only come from the save.
    const models::HomeLayout& saved =
        waitUntil(*layouts, [](const models::HomeLayout& layout) { return layout.sections.size() == 1; });
    EXPECT_EQ(saved.encode(), expected) << "stored rows renumbered from 0, key order kept";
}

TEST(HomeLayoutStoreTest, anUnreadableStoredLayout_decodesToTheStandardLayout)
{
    CollectionFixture fixture;
    await(data::SettingsRepository(fixture.db).write(models::kHomeLayoutKey, QStringLiteral("{not json")));
    auto layouts = models::watchHomeLayout(fixture.db);
    EXPECT_EQ(waitUntil(*layouts, [](const models::HomeLayout&) { return true; }).encode(),
              models::HomeLayout::standard().encode());
}
