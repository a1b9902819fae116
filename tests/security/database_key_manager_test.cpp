/*
 * Checks how the database key is drawn, kept in a key-value store and handed out again, using an
 * in-memory store whose values the tests read and set directly. The flag given to obtainKey says
 * whether a database file already exists: with no stored key, it decides between a fresh key and
 * an error.
 */
#include "app/security/database_key_manager.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace security;

TEST(DatabaseKeyManager, generatedKey_is64LowerCaseHexDigitsAndFresh)
{
    // The pattern is anchored because a longer text that merely contains 64 such digits would
    // otherwise match.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{64}")));
    const QString a = DatabaseKeyManager::generateHexKey();
    const QString b = DatabaseKeyManager::generateHexKey();
    EXPECT_TRUE(pattern.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(DatabaseKeyManager, firstRun_generatesAndStoresAKey)
{
    MemoryKeyValueStore store;
    DatabaseKeyManager keys(store);
    const QString key = await(keys.obtainKey(false));
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(store.values.value(QStringLiteral("db_key_v1")), key);
    // With the store now filled, the second call must return the same key, or a file encrypted
    // with the first could not be opened.
    EXPECT_EQ(await(keys.obtainKey(false)), key);
}

TEST(DatabaseKeyManager, storedKeyIsReturnedUnchanged_evenEmptyOrUpperCase)
{
    for (const QString& stored : {QString(), QString(64, u'A')}) {
        MemoryKeyValueStore store;
        store.values.insert(QStringLiteral("db_key_v1"), stored);
        DatabaseKeyManager keys(store);
        EXPECT_EQ(await(keys.obtainKey(true)), stored);
    }
}

TEST(DatabaseKeyManager, existingFileWithoutKey_raisesAndWritesNothing)
{
    MemoryKeyValueStore store;
    DatabaseKeyManager keys(store);
    try {
        await(keys.obtainKey(true));
        FAIL();
    } catch (const MissingDatabaseKeyError& e) {
        EXPECT_STREQ(e.what(), "The encryption key for the existing database is missing.");
    }
    // A key stored before the raise would pass for the real one at the next start.
    EXPECT_TRUE(store.values.isEmpty());
}

TEST(DatabaseKeyManager, afterForget_aNewKeyOnlyWithoutAFile)
{
    MemoryKeyValueStore store;
    DatabaseKeyManager keys(store);
    const QString first = await(keys.obtainKey(false));
    await(keys.forgetKey());
    EXPECT_THROW(await(keys.obtainKey(true)), MissingDatabaseKeyError);
    const QString second = await(keys.obtainKey(false));
    EXPECT_NE(second, first);
}
