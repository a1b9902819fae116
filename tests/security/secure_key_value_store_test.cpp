/*
 * Runs the key-value store against a real keyring: values must outlive the store object, stay
 * apart by service name and serve the database key manager. A second part starts this same test
 * program as a child with no reachable session bus, and checks that storing fails with an error
 * and leaves no file behind.
 */
#include "app/security/database_key_manager.h"
#include "app/security/secure_key_value_store.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace security;

namespace {

// Runs against the real Secret Service of the private session bus that the test script starts.
struct SecureKeyValueStoreTest : ::testing::Test {
    // gtest builds a new fixture for each test, so each gets a service name of its own and cannot
    // meet entries left by another test or run.
    QString service = QStringLiteral("quelbrook-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    void SetUp() override
    {
        // A skip in SetUp keeps the test's body from running, so no test here reaches for a bus
        // that is not there.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the private D-Bus session with a keyring that test.sh starts";
    }
};

} // namespace

TEST_F(SecureKeyValueStoreTest, valueSurvivesANewStoreObject_andMissingReadsAsNone)
{
    {
        // This object is gone before the next one opens, so the value read later must come from
        // the keyring and not from memory.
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
    // Removing an entry that is already gone is not an error.
    EXPECT_NO_THROW(await(again.remove(QStringLiteral("pref_theme"))));
}

TEST_F(SecureKeyValueStoreTest, emptyTextIsAValue)
{
    SecureKeyValueStore store(service);
    await(store.write(QStringLiteral("db_key_v1"), QString()));
    // A missing entry reads as nullopt, which does not equal any QString, so this shows that the
    // entry exists.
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
    // The keyring outlives the test, so the entry is taken out again.
    await(keys.forgetKey());
}

// Run in a child process whose session bus does not exist: the store must fail, never fall back
// to a plain-text file.
TEST(SecureKeyValueStoreWithoutService, DISABLED_childFailsWithASentence)
{
    SecureKeyValueStore store(QStringLiteral("quelbrook-test-no-service"));
    try {
        await(store.write(QStringLiteral("k"), QStringLiteral("secret")));
        FAIL() << "stored without a secret service";
    } catch (const KeyStoreError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("The secure key store could not store a value")))
            << e.what();
    }
}

TEST(SecureKeyValueStoreWithoutService, failsInsteadOfFallingBackToAFile)
{
    QTemporaryDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The socket path lies in a new temporary folder where nothing listens. Home, data and config
    // folders point there too, so a file written as a fallback would land where the search below
    // looks.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(env);
    // The flag is needed because gtest passes over DISABLED_ tests. The filter keeps the child to
    // that one test; without it the child would run this test too and start children of its own.
    // The name in the filter must follow any renaming, since gtest by default also exits with 0
    // when nothing matches.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=SecureKeyValueStoreWithoutService.DISABLED_childFailsWithASentence")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    // Nothing was written anywhere under the child's home.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Hidden entries are searched too, because programs often keep their data in dot folders.
    QStringList written;
    while (files.hasNext())
        written << files.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}
