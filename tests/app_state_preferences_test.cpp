/*
 * Checks how AppState keeps small preferences and remembered data as text in the key store:
 * dismissed notices, the saved seller, the home state, the theme and a licence switch. Tests call
 * the setters and compare the stored text, or plant text in the store and call a loader, which
 * reads malformed content as nothing stored. The signal count matters as well, because the setters
 * differ in whether they notify before or after the write, and that shows when the store is made
 * to fail.
 */
#include "app/app_state.h"

#include "app/models/party_info.h"
#include "support/memory_key_value_store.h"

#include <QCoroTask>
#include <QSignalSpy>
#include "support/task_failure.h"

#include <gtest/gtest.h>

namespace {

class AppStatePreferencesTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    // The system clock and no scheduler are enough here, since no test in this fixture waits for
    // time to pass.
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    const QString noticesKey = QStringLiteral("pref_dismissed_notices");
};

TEST_F(AppStatePreferencesTest, loadDismissedNotices_readsOnlyJsonLists)
{
    // List elements that are not strings are taken by their text, so 3 loads as "3" and null as
    // "null". An object, broken JSON and an absent key each load as an empty set.
    const struct {
        std::optional<QString> stored;
        QSet<QString> loaded;
    } cases[] = {
        {QStringLiteral("[3,\"a\"]"), {QStringLiteral("3"), QStringLiteral("a")}},
        {QStringLiteral("{\"a\":1}"), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral("[true,null]"), {QStringLiteral("true"), QStringLiteral("null")}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // The key is removed first so that the row without stored text does not see the one before
        // it. Each load must also replace the set: the second row expects it empty after the first
        // loaded two ids.
        store->values.remove(noticesKey);
        if (c.stored)
            store->values.insert(noticesKey, *c.stored);
        await(state.loadDismissedNotices());
        EXPECT_EQ(state.dismissedNotices(), c.loaded) << qPrintable(c.stored.value_or(QStringLiteral("(none)")));
    }
}

TEST_F(AppStatePreferencesTest, loadDismissedNotices_treatsAStoreFailureAsNone)
{
    // A readable list is stored, so the empty set below comes from the failed read and not from
    // having nothing to read. The loader swallows the failure; an exception would end the test at
    // the await.
    store->values.insert(noticesKey, QStringLiteral("[\"a\"]"));
    store->failing = true;
    await(state.loadDismissedNotices());
    EXPECT_TRUE(state.dismissedNotices().isEmpty());
}

TEST_F(AppStatePreferencesTest, dismissNotice_storesTheSortedIdsOnceAndNotifies)
{
    QSignalSpy changed(&state, &AppState::changed);
    // "b" goes first, so the stored "a","b" shows sorting and not the order of dismissal.
    await(state.dismissNotice(QStringLiteral("b")));
    await(state.dismissNotice(QStringLiteral("a")));
    EXPECT_EQ(store->values.value(noticesKey), QStringLiteral("[\"a\",\"b\"]"));
    EXPECT_EQ(changed.count(), 2);
    // The sentinel replaces the text behind the state's back. The repeated dismissal finds "a" in
    // memory and returns early; a rewrite would overwrite the sentinel.
    store->values.insert(noticesKey, QStringLiteral("sentinel"));
    await(state.dismissNotice(QStringLiteral("a")));
    EXPECT_EQ(store->values.value(noticesKey), QStringLiteral("sentinel")) << "a second dismissal writes nothing";
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(state.isNoticeDismissed(QStringLiteral("a")));
}

TEST_F(AppStatePreferencesTest, resetDismissedNotices_removesTheKey)
{
    await(state.dismissNotice(QStringLiteral("laws_disclaimer")));
    await(state.resetDismissedNotices());
    EXPECT_FALSE(store->values.contains(noticesKey));
    // Loading again shows that the reset holds in the store too, not only in memory.
    await(state.loadDismissedNotices());
    EXPECT_TRUE(state.dismissedNotices().isEmpty());
}

TEST_F(AppStatePreferencesTest, savedSeller_roundTripsAndRejectsOtherShapes)
{
    models::PartyInfo seller{QStringLiteral("Ann Lee"), QStringLiteral("1 Main St"), QStringLiteral("1970-01-01"),
                              QStringLiteral("Driver licence"), QStringLiteral("D123"), QStringLiteral("TX"),
                              QStringLiteral("555")};
    await(state.saveSeller(seller.toMap()));
    const auto loaded = await(state.loadSavedSeller());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(models::PartyInfo::fromMap(*loaded), seller);

    // A field that is not text, a list instead of an object and text cut short each give no
    // seller, without an exception.
    for (const QString& stored : {QStringLiteral("{\"name\":3}"), QStringLiteral("[\"a\"]"), QStringLiteral("{")}) {
        store->values.insert(QStringLiteral("bos_seller_v1"), stored);
        EXPECT_FALSE(await(state.loadSavedSeller())) << qPrintable(stored);
    }
    await(state.forgetSeller());
    EXPECT_FALSE(store->values.contains(QStringLiteral("bos_seller_v1")));
    EXPECT_FALSE(await(state.loadSavedSeller()));
}

// The remembered seller is stored as compact JSON with the keys in the record's order; a seller
// stored earlier with its keys in alphabetical order still reads.
TEST_F(AppStatePreferencesTest, savedSeller_isStoredInTheRecordsKeyOrderAndReadsEitherOrder)
{
    // The values are picked for the JSON writer: the letter outside ASCII is stored as itself, the
    // quotes are escaped, and the empty phone is still written as an empty string instead of being
    // left out.
    const models::PartyInfo seller{QStringLiteral("Ann \u00d6berg"), QStringLiteral("1 Main St, \"Unit\" 2"),
                                    QStringLiteral("01/02/1970"), QStringLiteral("Driver licence"),
                                    QStringLiteral("D123"), QStringLiteral("TX"), QString()};
    await(state.saveSeller(seller.toMap()));
    EXPECT_EQ(store->values.value(QStringLiteral("bos_seller_v1")),
              QStringLiteral("{\"name\":\"Ann \u00d6berg\",\"address\":\"1 Main St, \\\"Unit\\\" 2\",\"dateOfBirth\":"
                             "\"01/02/1970\",\"idType\":\"Driver licence\",\"idNumber\":\"D123\",\"idState\":\"TX\","
                             "\"phone\":\"\"}"));
    EXPECT_EQ(models::PartyInfo::fromMap(*await(state.loadSavedSeller())), seller);

    // Reading goes by key name, so the order does not matter. The values differ from those of the
    // seller saved above, so a result kept from that save could not pass.
    store->values.insert(QStringLiteral("bos_seller_v1"),
                         QStringLiteral("{\"address\":\"1 Main St\",\"dateOfBirth\":\"\",\"idNumber\":\"D9\","
                                        "\"idState\":\"OK\",\"idType\":\"Passport\",\"name\":\"Bo\",\"phone\":\"555\"}"));
    const auto older = await(state.loadSavedSeller());
    ASSERT_TRUE(older);
    // The expected date of birth is a null QString while the stored one is empty; Qt compares the
    // two as equal.
    EXPECT_EQ(models::PartyInfo::fromMap(*older),
              (models::PartyInfo{QStringLiteral("Bo"), QStringLiteral("1 Main St"), QString(), QStringLiteral("Passport"),
                                  QStringLiteral("D9"), QStringLiteral("OK"), QStringLiteral("555")}));
}

TEST_F(AppStatePreferencesTest, setHomeState_storesAnyCodeAndRemovesForNone)
{
    QSignalSpy changed(&state, &AppState::changed);
    // "ZZ" is no US state, which shows that the setter does not check the code. Callers must pass
    // a sensible one.
    await(state.setHomeState(QStringLiteral("ZZ")));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_home_state")), QStringLiteral("ZZ"));
    EXPECT_EQ(state.homeState(), QStringLiteral("ZZ"));
    // No state removes the key instead of storing an empty text, so an absent key is the only form
    // of "none" written here.
    await(state.setHomeState(std::nullopt));
    EXPECT_FALSE(store->values.contains(QStringLiteral("pref_home_state")));
    EXPECT_EQ(state.homeState(), std::nullopt);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppStatePreferencesTest, setThemeMode_notifiesBeforeTheWriteAndStoresTheName)
{
    const struct {
        ThemeMode mode;
        const char* stored;
    } cases[] = {{ThemeMode::system, "system"}, {ThemeMode::light, "light"}, {ThemeMode::dark, "dark"}};
    for (const auto& c : cases) {
        await(state.setThemeMode(c.mode));
        EXPECT_EQ(store->values.value(QStringLiteral("pref_theme")), QLatin1String(c.stored));
    }
    // The loop ended on dark, so switching to light is a real change of value. The single signal
    // despite the failed write shows that this setter notifies first, unlike setLockOnMinimize,
    // which stays silent when its write fails.
    store->failing = true;
    QSignalSpy changed(&state, &AppState::changed);
    EXPECT_TASK_THROW(state.setThemeMode(ThemeMode::light), security::KeyStoreError);
    EXPECT_EQ(state.themeMode(), ThemeMode::light) << "the value in memory is not rolled back";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppStatePreferencesTest, setCrLicense_storesOneOrZero)
{
    await(state.setCrLicense(true));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_cr_license")), QStringLiteral("1"));
    // Off is written as "0" and the key stays, unlike the home state, which removes its key.
    await(state.setCrLicense(false));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_cr_license")), QStringLiteral("0"));
    EXPECT_FALSE(state.crLicense());
}

} // namespace
