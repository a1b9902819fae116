/*
 * Follows AppState::init() from an empty data folder to its possible outcomes: PIN setup, locked,
 * or an error with a sentence for the user. The key in the store and the database file in the data
 * folder have to match, and most tests disturb one of them before calling init() and then check
 * the status, the message and the files. Several states built one after another over the same
 * store and folder play restarts, while a second init() on the same state plays Try again. The
 * remaining tests cover preference defaults and a few simple accessors.
 */
#include "app/app_state.h"

#include "app/data/db_open.h"
#include "app/data/statement.h"
#include "app/security/database_key_manager.h"
#include "support/data_home.h"
#include "support/file_contents.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The three sentences tell the causes apart: a database without a key, a key that does not open
// the database, and a key store that fails to answer. They are compared word for word, so a change
// of wording has to be made here as well.
const QString missingKeySentence = QStringLiteral(
    "The encryption key for your saved collection could not be found on this device, so the "
    "existing data cannot be opened.");
const QString openFailedSentence = QStringLiteral(
    "Your collection could not be opened. Close the app completely and open it again. If this "
    "keeps happening, restore a backup from Settings after reinstalling.");

const QString keyStoreRefusedSentence = QStringLiteral(
    "The system's key store did not answer, so your collection was not opened. Nothing is lost: "
    "choose Try again, and allow the key store if your desktop asks.");

class AppStateInitTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    DataHome home;

    // A function instead of a member, so that a test can prepare the store and the folder first
    // and can build a second state as a restart.
    std::unique_ptr<AppState> makeState()
    {
        return std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
    }
};

TEST_F(AppStateInitTest, firstRun_generatesKeyCreatesPrivateDatabaseAndAsksForPin)
{
    auto state = makeState();
    await(state->init());

    EXPECT_EQ(state->status(), AppStatus::needsPinSetup);
    ASSERT_TRUE(store->values.contains(QStringLiteral("db_key_v1")));
    // 64 lowercase hex digits make a key of 32 bytes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(store->values.value(QStringLiteral("db_key_v1")))
                    .hasMatch());
    ASSERT_NE(state->db(), nullptr);
    const QFileInfo database(home.appFile(QStringLiteral("collection.db")));
    ASSERT_TRUE(database.exists());
    EXPECT_GT(database.size(), 0);
    // In Qt's permission flags the last two hex digits are those for the group and for others, so
    // the mask 0x0077 finds any right given to them and leaves the owner's out of account.
    EXPECT_EQ(database.permissions() & 0x0077, 0) << "the database is private to the user";
    EXPECT_EQ(QFileInfo(home.appFolder()).permissions() & 0x0077, 0) << "the data folder is private";
    EXPECT_EQ(state->dataDir(), home.appFolder());

    // The schema is there: the new database answers with its version.
    const int version = state->db()->run([](data::Connection& c) {
        // The query is run through the database object and result() blocks until it is done.
        // step() has to come before the column is read, as it moves to the row.
        data::Statement s = c.prepare(QStringLiteral("PRAGMA user_version"));
        s.step();
        return int(s.int64(0));
    }).result();
    EXPECT_EQ(version, data::AppDatabase::schemaVersion);
}

TEST_F(AppStateInitTest, storedPin_endsLocked)
{
    {
        // The inner scope ends this state before the next one is built, as closing the program
        // would. Its PIN stays in the store, which is why the second start ends locked and not at
        // PIN setup.
        auto first = makeState();
        await(first->init());
        await(first->setInitialPin(QStringLiteral("2468")));
    }
    auto state = makeState();
    await(state->init());
    EXPECT_EQ(state->status(), AppStatus::locked);
}

TEST_F(AppStateInitTest, init_notifiesLoadingFirstAndTheOutcomeLast)
{
    auto state = makeState();
    QList<AppStatus> seen;
    // Records the status at the moment of each signal. The exact list shows that nothing is
    // announced between loading and the outcome.
    QObject::connect(state.get(), &AppState::changed, [&] { seen << state->status(); });
    await(state->init());
    EXPECT_EQ(seen, (QList<AppStatus>{AppStatus::loading, AppStatus::needsPinSetup}));
}

TEST_F(AppStateInitTest, databaseWithoutKey_showsMissingKeySentenceAndOffersFreshStart)
{
    QDir().mkpath(home.appFolder());
    // The content is no database, but that plays no part: a file that exists while its key is
    // absent is enough for the missing-key outcome, which differs from the one for a failed open.
    file_contents::put(home.appFile(QStringLiteral("collection.db")), QByteArray(4096, '\x5a'));
    auto state = makeState();
    await(state->init());

    EXPECT_EQ(state->status(), AppStatus::error);
    EXPECT_TRUE(state->keyMissing());
    EXPECT_EQ(state->errorMessage(), missingKeySentence);
    EXPECT_FALSE(store->values.contains(QStringLiteral("db_key_v1"))) << "an existing file never gets a new key";
}

TEST_F(AppStateInitTest, startFresh_movesDatabaseItsJournalsAndPhotosAsideWithOneStamp)
{
    QDir().mkpath(home.appFile(QStringLiteral("photos")));
    // The database and the files SQLite may keep beside it. They belong together, so all of them
    // must be moved in one go.
    const QStringList names = {QStringLiteral("collection.db"), QStringLiteral("collection.db-journal"),
                               QStringLiteral("collection.db-wal"), QStringLiteral("collection.db-shm")};
    for (const QString& name : names)
        file_contents::put(home.appFile(name), QByteArray(4096, '\x5a'));
    file_contents::put(home.appFile(QStringLiteral("photos/a.jpg")), "x");
    store->values.insert(QStringLiteral("pin_hash_v1"), QStringLiteral("1$AAAA$AAAA"));

    auto state = makeState();
    await(state->init());
    // startFresh() is offered only in this situation, so the test stops here if init() ended in
    // another way.
    ASSERT_TRUE(state->keyMissing());
    await(state->startFresh());

    // The manual clock stands still, so the expected stamp can be worked out here, and each name
    // must carry the same one.
    const QString stamp = QStringLiteral(".unreadable-") + QString::number(scheduler->now.toMSecsSinceEpoch());
    for (const QString& name : names + QStringList{QStringLiteral("photos")})
        EXPECT_TRUE(QFileInfo::exists(home.appFile(name + stamp))) << qPrintable(name);
    EXPECT_TRUE(QFileInfo::exists(home.appFile(QStringLiteral("photos") + stamp + QStringLiteral("/a.jpg"))));
    // SQLite finds these files by the database's name, so an old one left in place would be taken
    // as part of the new database. The name collection.db itself is not checked, as the new
    // database uses it again.
    for (const QString& name : {QStringLiteral("collection.db-wal"), QStringLiteral("collection.db-shm")})
        EXPECT_FALSE(QFileInfo::exists(home.appFile(name))) << "no old journal beside the new database";
    EXPECT_TRUE(store->values.contains(QStringLiteral("db_key_v1")));
    EXPECT_FALSE(state->keyMissing());
    EXPECT_EQ(state->status(), AppStatus::locked) << "the stored PIN is untouched by a fresh start";
}

TEST_F(AppStateInitTest, keyThatDoesNotOpenTheFile_showsGeneralSentenceAgainOnTryAgain)
{
    {
        auto first = makeState();
        await(first->init());
        ASSERT_EQ(first->status(), AppStatus::needsPinSetup);
    }
    // A well-formed key that does not belong to the file. The store does hold a key, so this is
    // not the missing-key case and keyMissing() must stay false.
    store->values.insert(QStringLiteral("db_key_v1"), security::DatabaseKeyManager::generateHexKey());
    auto state = makeState();
    // The second round is Try again with nothing repaired: it must give the same answer and leave
    // no half-open database behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        await(state->init());
        EXPECT_EQ(state->status(), AppStatus::error);
        EXPECT_FALSE(state->keyMissing());
        EXPECT_EQ(state->errorMessage(), openFailedSentence);
        EXPECT_EQ(state->db(), nullptr);
    }
}

TEST_F(AppStateInitTest, failedOpen_releasesTheFileSoTryAgainCanOpenIt)
{
    {
        auto first = makeState();
        await(first->init());
    }
    // Kept before it is overwritten, as it is the only key that opens this file.
    const QString goodKey = store->values.value(QStringLiteral("db_key_v1"));
    store->values.insert(QStringLiteral("db_key_v1"), security::DatabaseKeyManager::generateHexKey());
    auto state = makeState();
    await(state->init());
    ASSERT_EQ(state->status(), AppStatus::error);
    // The failed run's connection is gone, so nothing holds the file when the right key is back.
    store->values.insert(QStringLiteral("db_key_v1"), goodKey);
    await(state->init());
    EXPECT_EQ(state->status(), AppStatus::needsPinSetup);
}

TEST_F(AppStateInitTest, tryAgainAfterAFailureOnceTheDatabaseWasOpen_opensItAgain)
{
    // The PIN read is the last step of start-up: the database is open when it fails.
    store->failNextReadOf.insert(QString::fromLatin1(security::PinService::hashKey));
    // The failure is set for one read only, so the second init() gets through without the test
    // clearing anything.
    auto state = makeState();
    await(state->init());
    ASSERT_EQ(state->status(), AppStatus::error);

    await(state->init());
    EXPECT_EQ(state->status(), AppStatus::needsPinSetup) << state->errorMessage().value_or(QString()).toStdString();
    ASSERT_NE(state->db(), nullptr);
    // A query on a real table shows that the reopened database can be used, which a pointer that
    // is not null would not. Awaiting the result rethrows an error from the query, so
    // EXPECT_NO_THROW sees it.
    EXPECT_NO_THROW(await(state->db()->run([](data::Connection& connection) {
        data::Statement select = connection.prepare(QStringLiteral("SELECT count(*) FROM firearms"));
        select.step();
    })));
}

TEST_F(AppStateInitTest, malformedStoredKey_showsGeneralSentence)
{
    // The entry for the key exists but cannot be used as one. That counts as a failed open, not as
    // a missing key.
    store->values.insert(QStringLiteral("db_key_v1"), QString());
    auto state = makeState();
    await(state->init());
    EXPECT_EQ(state->status(), AppStatus::error);
    EXPECT_EQ(state->errorMessage(), openFailedSentence);
}

// A key store that does not answer, or whose prompt the user dismissed on the first start, has
// lost nothing: the sentence says so and asks for another try, which then opens the collection.
TEST_F(AppStateInitTest, aKeyStoreThatRefuses_saysSoAndNothingIsLost_andTryAgainOpensOnceItAnswers)
{
    // The loop goes through the store's own switches by pointer. The first makes the store fail
    // altogether; the second fails writes only, so the new key is generated but cannot be saved.
    for (bool* failure : {&store->failing, &store->failingWrites}) {
        // A new data folder for each round, so the second round is a first start again and not a
        // start with the database left by the first.
        DataHome freshHome;
        *failure = true;
        auto state = makeState();
        await(state->init());
        EXPECT_EQ(state->status(), AppStatus::error);
        EXPECT_FALSE(state->keyMissing());
        EXPECT_EQ(state->errorMessage(), keyStoreRefusedSentence);
        EXPECT_FALSE(QFileInfo::exists(freshHome.appFile(QStringLiteral("collection.db"))))
            << "no database without its key";

        *failure = false;
        await(state->init());
        EXPECT_EQ(state->status(), AppStatus::needsPinSetup) << state->errorMessage().value_or(QString()).toStdString();
        // The successful try stored a key. It has to go before the next round, or that round would
        // find it and never reach the write that is meant to fail.
        store->values.clear();
    }
}

// One stored text, or none, with a test on the state after init(). The check is a function because
// the rows look at different getters of different types.
struct StoredPreferenceCase {
    const char* key;
    std::optional<QString> stored;
    std::function<bool(const AppState&)> check;
    const char* what;
};

TEST_F(AppStateInitTest, init_readsEachPreferenceWithItsDefault)
{
    // The rows show that the fallbacks differ. The lock switches are on unless the text is "0",
    // the licence is on only for "1", and idle minutes must be one of the choices, so 20 gives 10.
    // Cleaning days need only be a number, so 0 is kept. Copying one reader for another preference
    // would change its default.
    const StoredPreferenceCase cases[] = {
        {"pref_clean_days", QStringLiteral("abc"), [](const AppState& s) { return s.defaultCleaningDays() == 30; }, "not a number gives 30"},
        {"pref_clean_days", QStringLiteral("0"), [](const AppState& s) { return s.defaultCleaningDays() == 0; }, "no range check when reading"},
        {"pref_clean_days", std::nullopt, [](const AppState& s) { return s.defaultCleaningDays() == 30; }, "absent gives 30"},
        {"pref_backup_days", QStringLiteral("7"), [](const AppState& s) { return s.backupReminderDays() == 7; }, "backup days read"},
        {"pref_theme", QStringLiteral("system"), [](const AppState& s) { return s.themeMode() == ThemeMode::system; }, "system restored"},
        {"pref_theme", QStringLiteral("light"), [](const AppState& s) { return s.themeMode() == ThemeMode::light; }, "light restored"},
        {"pref_theme", QStringLiteral("Light"), [](const AppState& s) { return s.themeMode() == ThemeMode::dark; }, "other text gives dark"},
        {"pref_lock_minimize", QStringLiteral("false"), [](const AppState& s) { return s.lockOnMinimize(); }, "only 0 switches off"},
        {"pref_lock_minimize", QStringLiteral("0"), [](const AppState& s) { return !s.lockOnMinimize(); }, "0 switches off"},
        {"pref_lock_session", QStringLiteral("0"), [](const AppState& s) { return !s.lockOnSessionLock(); }, "0 switches session lock off"},
        {"pref_idle_lock_minutes", QStringLiteral("20"), [](const AppState& s) { return s.idleLockMinutes() == 10; }, "20 is no choice"},
        {"pref_idle_lock_minutes", QStringLiteral("x"), [](const AppState& s) { return s.idleLockMinutes() == 10; }, "no number"},
        {"pref_idle_lock_minutes", QStringLiteral("0"), [](const AppState& s) { return s.idleLockMinutes() == 0; }, "0 is off"},
        {"pref_idle_lock_minutes", QStringLiteral("15"), [](const AppState& s) { return s.idleLockMinutes() == 15; }, "15 kept"},
        {"pref_cr_license", QStringLiteral("1"), [](const AppState& s) { return s.crLicense(); }, "licence on"},
        {"pref_cr_license", QStringLiteral("true"), [](const AppState& s) { return !s.crLicense(); }, "only 1 is on"},
        {"pref_biometrics", QStringLiteral("1"), [](const AppState& s) { return !s.biometricsEnabled() && !s.biometricsAvailable(); }, "no biometrics on this host"},
        {"pref_last_backup", QStringLiteral("2025-03-01T14:05:09.123"), [](const AppState& s) { return s.lastBackup() == QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123)); }, "local date-time"},
        {"pref_last_backup", QStringLiteral("yesterday"), [](const AppState& s) { return !s.lastBackup(); }, "unparsable gives none"},
        {"pref_backup_notify", QStringLiteral("1"), [](const AppState& s) { return s.backupNotify(); }, "backup notify on"},
        {"pref_clean_reminders", QStringLiteral("1"), [](const AppState& s) { return s.cleaningRemindersEnabled(); }, "cleaning reminders on"},
    };
    for (const auto& c : cases) {
        // Clearing the store also drops the database key, so the data folder must be removed along
        // with it at the end of each run. A database left without its key would end init() with an
        // error.
        store->values.clear();
        if (c.stored)
            store->values.insert(QString::fromLatin1(c.key), *c.stored);
        auto state = makeState();
        await(state->init());
        EXPECT_TRUE(c.check(*state)) << c.key << ": " << c.what;
        // Each run starts a new database; remove it so the next run is a first run again.
        state.reset();
        QDir(home.appFolder()).removeRecursively();
    }
}

TEST_F(AppStateInitTest, requestTab_setsNotificationsTabOnceAndNotifies)
{
    // No init() is needed: a tab can be asked for before start-up has run. The request is kept
    // until it is taken, and taking it empties it, so the second call gives nothing.
    auto state = makeState();
    QSignalSpy changed(state.get(), &AppState::changed);
    state->requestTab();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state->takePendingTab(), 1);
    EXPECT_EQ(state->takePendingTab(), std::nullopt);
    EXPECT_EQ(changed.count(), 1) << "taking the tab does not notify";
}

TEST_F(AppStateInitTest, photosDir_isThePhotosFolderOfTheDataFolderOnceKnown)
{
    auto state = makeState();
    // The data folder becomes known in init(), and before that asking for the photos folder throws
    // instead of giving a path that is not valid yet.
    EXPECT_THROW(state->photosDir(), StateError);
    await(state->init());
    EXPECT_EQ(state->photosDir(), home.appFile(QStringLiteral("photos")));
}

TEST(AppStatusTest, textForm_namesTheValue)
{
    // The text carries the type's name and a dot before the value, not the bare name of the value.
    EXPECT_EQ(toString(AppStatus::needsPinSetup), QStringLiteral("AppStatus.needsPinSetup"));
    EXPECT_EQ(toString(AppStatus::error), QStringLiteral("AppStatus.error"));
}

} // namespace
