/*
 * Checks how an encrypted database file opens, using real files on disk. Most tests let
 * EncryptedDatabase make a file, fill it through its worker, close that worker and open the same
 * path again with openEncryptedExecutor. Opening reports nothing by itself except a badly formed
 * key: a wrong key or an unencrypted file shows up as a DatabaseError when a job is awaited. That
 * is why the tests run jobs with empty bodies, where only the opening can fail.
 */
#include "app/data/database_error.h"
#include "app/data/db_open.h"
#include "support/encrypted_database.h"

#include "support/wait_for.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace data;

namespace {

// Returns fewer bytes than asked when the file is shorter, so comparing with a 16-byte header also
// fails on a truncated file.
QByteArray firstBytes(const QString& path, int count)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.read(count);
}

// Awaits the job, so the table and its single row exist before the caller closes the worker.
void createTable(DatabaseWorker& worker)
{
    await(worker.run([](Connection& c) {
        c.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
        c.prepare(QStringLiteral("INSERT INTO t (name) VALUES (?)")).bind(1, QStringLiteral("Ruger")).run();
    }));
}

} // namespace

TEST(EncryptedOpen, newFile_isEncryptedAndReadableWithItsKey)
{
    EncryptedDatabase db;
    createTable(*db.worker);
    db.worker->close();

    // The header text has 15 characters and a closing zero byte. The explicit length 16 keeps that
    // zero in the comparison.
    EXPECT_NE(firstBytes(db.file, 16), QByteArray("SQLite format 3\0", 16));

    auto again = openEncryptedExecutor(db.file, db.key);
    const QString name = await(again->run([](Connection& c) {
        auto s = c.prepare(QStringLiteral("SELECT name FROM t"));
        s.step();
        return s.text(0);
    }));
    EXPECT_EQ(name, QStringLiteral("Ruger"));
}

TEST(EncryptedOpen, openWithWrongKey_failsAtProbe)
{
    EncryptedDatabase db;
    createTable(*db.worker);
    db.worker->close();

    auto wrong = openEncryptedExecutor(db.file, security::DatabaseKeyManager::generateHexKey());
    EXPECT_THROW(await(wrong->run([](Connection&) {})), DatabaseError);
}

TEST(EncryptedOpen, plainSqliteFile_failsAtProbe)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.db"));
    {
        // The inner scope destroys the connection before the file's bytes are read and the
        // encrypted open is tried.
        Connection plain;
        plain.open(file);
        plain.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
    }
    // Proves the premise first: without a plain header the later failure would say nothing about
    // unencrypted files.
    ASSERT_EQ(firstBytes(file, 16), QByteArray("SQLite format 3\0", 16));

    auto worker = openEncryptedExecutor(file, security::DatabaseKeyManager::generateHexKey());
    EXPECT_THROW(await(worker->run([](Connection&) {})), DatabaseError);
}

TEST(EncryptedOpen, failedOpen_failsEveryJobUntilItSucceeds_andLeavesFileAlone)
{
    EncryptedDatabase db;
    createTable(*db.worker);
    db.worker->close();
    const QByteArray before = firstBytes(db.file, 4096);

    auto wrong = openEncryptedExecutor(db.file, security::DatabaseKeyManager::generateHexKey());
    EXPECT_THROW(await(wrong->run([](Connection&) {})), DatabaseError);
    // The second job must fail as well, so a failed open is not forgotten after it has been
    // reported once.
    EXPECT_THROW(await(wrong->run([](Connection&) {})), DatabaseError);
    wrong->close();
    EXPECT_EQ(firstBytes(db.file, 4096), before);
}

TEST(EncryptedOpen, keyFormat_isCheckedBeforeAnythingStarts)
{
    // Each rejected key breaks one rule. The 'g' case is 63 + 1 = 64 characters and the quote case
    // 62 + 2 = 64, so only the hex check can refuse them, while the newline case is 65 long.
    const QString good = QString(64, u'a');
    struct Case {
        QString key;
        bool accepted;
    } cases[] = {
        {good, true},
        {QString(64, u'F'), true},
        {QString(), false},
        {QString(63, u'a'), false},
        {QString(65, u'a'), false},
        {QString(63, u'a') + u'g', false},
        {good + u'\n', false},
        {QString(62, u'a') + QStringLiteral("';"), false},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(openEncryptedExecutor(dir.filePath(QStringLiteral("x.db")), c.key)) << c.key.toStdString();
        } else {
            try {
                openEncryptedExecutor(dir.filePath(QStringLiteral("x.db")), c.key);
                ADD_FAILURE() << "accepted " << c.key.toStdString();
            } catch (const ArgumentError& e) {
                EXPECT_STREQ(e.what(), "Database key must be 64 hex characters.");
            }
        }
    }
    // Even the accepted keys leave no file, because their executors are dropped without being
    // given a job.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.db"))));
}

TEST(EncryptedOpen, cipherPragma_answersARow)
{
    EncryptedDatabase db;
    EXPECT_TRUE(await(db.worker->run([](Connection& c) { return c.returnsRow(QStringLiteral("PRAGMA cipher;")); })));
}

TEST(EncryptedOpen, errorTexts_neverCarryTheKey)
{
    EncryptedDatabase db;
    createTable(*db.worker);
    db.worker->close();
    // Kept in a variable so that the error text can be searched for this exact key.
    const QString otherKey = security::DatabaseKeyManager::generateHexKey();
    auto wrong = openEncryptedExecutor(db.file, otherKey);
    try {
        await(wrong->run([](Connection&) {}));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(otherKey));
        EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
}
