#include "app/security/database_key_manager.h"
#include "app/security/secure_key_value_store.h"
#include "support/wait_for.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace security;

namespace {

// Runs against the real Secret Service of the private session bus that the test script starts.
struct SecureKeyValueStoreTest : ::testing::Test {
    QString service = QStringLiteral("quelbrook-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the private D-Bus session with a keyring that test.sh starts";
    }
};

} // namespace

TEST_F(SecureKeyValueStoreTest, valueSurvivesANewStoreObject_andMissingReadsAsNone)
{
    {
        SecureKeyValueStore store(service);
        EXPECT_EQ(await(store.read(QStringLiteral("pref_theme"))), std::nullopt);
        await(store.write(QStringLiteral("pref_theme"), QStringLiteral("dark")));
    }
    SecureKeyValueStore again(service);
    EXPECT_EQ(await(again.read(QStringLiteral("pref_theme"))), QStringLiteral("dark"));

    await(again.write(QStringLiteral("pref_theme"), QStringLiteral("light")));
    EXPECT_EQ(await(again.read(QStringLiteral("pref_theme"))), QStringLiteral("light"));

    await(again.remove(QStringLiteral("pref_theme")));
    EXPECT_EQ(await(again.read(QStringLiteral("pref_theme"))), std::nullopt);
    EXPECT_NO_THROW(await(again.remove(QStringLiteral("pref_theme"))));
}

TEST_F(SecureKeyValueStoreTest, emptyTextIsAValue)
{
    SecureKeyValueStore store(service);
    await(store.write(QStringLiteral("db_key_v1"), QString()));
    EXPECT_EQ(await(store.read(QStringLiteral("db_key_v1"))), QString());
    await(store.remove(QStringLiteral("db_key_v1")));
}

TEST_F(SecureKeyValueStoreTest, storesAreSeparatedByService)
{
    SecureKeyValueStore one(service);
    SecureKeyValueStore other(service + QStringLiteral("-other"));
    await(one.write(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(await(other.read(QStringLiteral("k"))), std::nullopt);
    await(one.remove(QStringLiteral("k")));
}

TEST_F(SecureKeyValueStoreTest, databaseKey_generatedOnceAndKept)
{
    SecureKeyValueStore store(service);
    DatabaseKeyManager keys(store);
    const QString first = await(keys.obtainKey(false));
    EXPECT_EQ(first.size(), 64);
    EXPECT_EQ(await(keys.obtainKey(true)), first);
    await(keys.forgetKey());
}
