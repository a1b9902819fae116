#include "app/app_state.h"

#include "app/data/table_writes.h"
#include "app/platform/export_folder.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/opened_backup.h"
#include "app/services/backup/safety_password.h"
#include "app/services/backup_reminder.h"
#include "support/collection_fixture.h"
#include "support/data_home.h"
#include "support/full_row.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/notification_bus_test.h"
#include "support/scoped_env.h"
#include "support/ui_gap_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace services;

namespace {

const QString password = QStringLiteral("correct horse");
const QString safetyKey = QStringLiteral("safety_backup_password_v1");

class AppStateBackupTest : public ::testing::Test {
protected:
    std::unique_ptr<AppState> started()
    {
        auto state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
        await(state->init());
        return state;
    }

    static void exec(AppState& state, const QString& sql)
    {
        runOn(*state.db(), [sql](data::Connection& connection) { connection.exec(sql); });
    }

    static void addTrust(AppState& state, const QString& id)
    {
        const data::Row row = fullRow(state.db()->trusts(), id);
        runOn(*state.db(), [row](data::Connection& connection) { data::insertRow(connection, row); });
    }

    static QStringList trustIds(AppState& state)
    {
        return runOn(*state.db(), [](data::Connection& connection) {
            QStringList ids;
            data::Statement select = connection.prepare(QStringLiteral("SELECT id FROM trusts ORDER BY id"));
            while (select.step())
                ids.append(select.text(0));
            return ids;
        });
    }

    static void writeFile(const QString& path, const QByteArray& content = "x", std::optional<QDateTime> modified = {})
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.flush();
        if (modified)
            file.setFileTime(*modified, QFileDevice::FileModificationTime);
    }

    static QString sentenceOf(QCoro::Task<>&& task)
    {
        try {
            await(std::move(task));
        } catch (const BackupException& error) {
            return error.message();
        }
        return QString();
    }

    QTemporaryDir runtime;
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime.path().toUtf8()};
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    DataHome home;
};

} // namespace

TEST_F(AppStateBackupTest, startUpDeletesExportsOlderThanAnHourAndTheRestoreStaging)
{
    const QDateTime now = scheduler->now;
    const QString outgoing = home.appFile(QStringLiteral("exports"));
    writeFile(QDir(outgoing).filePath(QStringLiteral("old.oxbackup")), "x", now.addSecs(-90 * 60));
    writeFile(QDir(outgoing).filePath(QStringLiteral("new.oxbackup")), "x", now.addSecs(-30 * 60));
    writeFile(QDir(outgoing).filePath(QStringLiteral("sub/old.oxbackup")), "x", now.addSecs(-90 * 60));
    writeFile(QDir(platform::exportDir()).filePath(QStringLiteral("shared.pdf")), "x", now.addSecs(-61 * 60));
    writeFile(home.appFile(QStringLiteral("restore-staging/a.jpg")), "x", now);
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("linked.pdf")), "x", now.addSecs(-90 * 60));
    QFile::link(elsewhere.filePath(QStringLiteral("linked.pdf")), QDir(outgoing).filePath(QStringLiteral("link.pdf")));

    auto state = started();
    // The clean-up runs on a worker thread, started and not waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home.appFile(QStringLiteral("restore-staging"))); }, 10000));
    EXPECT_EQ(QDir(outgoing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"link.pdf", "new.oxbackup", "sub"}));
    EXPECT_TRUE(QFileInfo::exists(QDir(outgoing).filePath(QStringLiteral("sub/old.oxbackup"))));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("linked.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(platform::exportDir()).filePath(QStringLiteral("shared.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(home.appFile(QStringLiteral("restore-staging"))));
}

// Removing a staging tree of 40,000 files takes about a second; the start-up clean-up does it on
// a worker thread, so the event loop keeps turning meanwhile.
TEST_F(AppStateBackupTest, theStartUpCleanUpRemovesAStagingTreeWhileTheEventLoopRuns)
{
    const QString staging = home.appFile(QStringLiteral("restore-staging"));
    for (int folder = 0; folder < 40; ++folder) {
        const QDir inside(QDir(staging).filePath(QString::number(folder)));
        ASSERT_TRUE(inside.mkpath(QStringLiteral(".")));
        for (int file = 0; file < 1000; ++file)
            ASSERT_TRUE(QFile(inside.filePath(QString::number(file))).open(QIODevice::WriteOnly));
    }
    UiGapWatch watch;
    auto state = started();
    // On a machine busy with other disk work the removal itself may take a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(staging); }, 100000));
    EXPECT_LT(watch.longestMs(), kBlockedEventLoopMs);
}

TEST_F(AppStateBackupTest, startUpFinishesAnInstallThatWasInterrupted)
{
    const QString photos = home.appFile(QStringLiteral("photos"));
    writeFile(QDir(photos).filePath(QStringLiteral(".a.jpg.incoming")), "complete copy");
    writeFile(QDir(photos).filePath(QStringLiteral("b.jpg")), "kept");
    writeFile(QDir(photos).filePath(QStringLiteral(".b.jpg.incoming")), "not needed");
    auto state = started();
    EXPECT_EQ(QDir(photos).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.jpg", "b.jpg"}));
    QFile kept(QDir(photos).filePath(QStringLiteral("b.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}

TEST_F(AppStateBackupTest, createBackupEmptiesTheExportFoldersUnlessASharedFileMayStillBeInUse)
{
    auto state = started();
    addTrust(*state, QStringLiteral("t1"));
    const QString older = home.appFile(QStringLiteral("exports/older.oxbackup"));

    writeFile(older);
    state->holdLockUntilResume();
    const QString held = await(state->createBackup(password, {}));
    EXPECT_TRUE(QFileInfo::exists(older));

    state->onResumed();
    scheduler->now = scheduler->now.addSecs(60);
    const QString written = await(state->createBackup(password, {}));
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_EQ(QFileInfo(written).fileName(), defaultBackupFileName(scheduler->now.toLocalTime()));
    EXPECT_EQ(QFileInfo(written).path(), home.appFile(QStringLiteral("exports")));

    const OpenedBackup opened = await(state->openBackupFile(written, password, {}));
    EXPECT_EQ(opened.stagingPath, home.appFile(QStringLiteral("restore-staging")));
    EXPECT_EQ(opened.tables.value(QStringLiteral("trusts")).rows.size(), 1u);

    try {
        await(state->createBackup(QStringLiteral("1234567"), {}));
        FAIL() << "written";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.message(), "Use at least 8 characters");
    }
}

TEST_F(AppStateBackupTest, replacingKeepsASafetyCopyOfTheCollectionBeforeThatRecoveringAppliesAgainAndAgain)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    const QString file = await(state->createBackup(password, {}));
    addTrust(*state, QStringLiteral("two"));

    await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {}))));
    EXPECT_EQ(trustIds(*state), QStringList{"one"});
    addTrust(*state, QStringLiteral("three"));
    await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {}))));
    EXPECT_EQ(trustIds(*state), QStringList{"one"});

    const QString safety = home.appFile(QStringLiteral("safety"));
    EXPECT_EQ(QDir(safety).entryList(QDir::Files | QDir::Hidden), QStringList{"safety-before-replace.oxbackup"});
    const QString stored = store->values.value(safetyKey);
    EXPECT_EQ(stored.size(), safetyPasswordLength);
    for (const QChar c : stored)
        EXPECT_TRUE(safetyPasswordAlphabet.contains(c));

    for (int round = 0; round < 2; ++round) {
        await(state->recoverSafetyCopy());
        EXPECT_EQ(trustIds(*state), (QStringList{"one", "three"}));
        EXPECT_FALSE(QFileInfo::exists(home.appFile(QStringLiteral("safety-staging"))));
    }
    EXPECT_EQ(store->values.value(safetyKey), stored);
}

TEST_F(AppStateBackupTest, aReplaceCancelledWhileTheSafetyCopyIsWrittenChangesNothing)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    const QString file = await(state->createBackup(password, {}));
    await(state->writeSafetyCopy());
    const QString safety = home.appFile(QStringLiteral("safety"));
    const QByteArray olderCopy = [&] {
        QFile copy(QDir(safety).filePath(QStringLiteral("safety-before-replace.oxbackup")));
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    }();
    ASSERT_FALSE(olderCopy.isEmpty());
    addTrust(*state, QStringLiteral("two"));

    const CancelToken cancel;
    cancel.request();
    bool copyWritten = false;
    EXPECT_THROW(await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {})), cancel,
                                                      [&] { copyWritten = true; })),
                 Cancelled);
    EXPECT_FALSE(copyWritten);
    EXPECT_EQ(trustIds(*state), (QStringList{"one", "two"}));
    EXPECT_EQ(QDir(safety).entryList(QDir::Files | QDir::Hidden), QStringList{"safety-before-replace.oxbackup"});
    QFile copy(QDir(safety).filePath(QStringLiteral("safety-before-replace.oxbackup")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), olderCopy) << "the older safety copy stays whole";
}

TEST_F(AppStateBackupTest, recoveringWithoutASafetyCopyChangesNothing)
{
    const QString sentence = QStringLiteral("No safety copy from a previous replace was found on this device.");
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    EXPECT_EQ(sentenceOf(state->recoverSafetyCopy()), sentence);
    store->values.insert(safetyKey, QStringLiteral("a stored password"));
    EXPECT_EQ(sentenceOf(state->recoverSafetyCopy()), sentence);
    EXPECT_EQ(trustIds(*state), QStringList{"one"});
}

TEST_F(AppStateBackupTest, aStoredSafetyPasswordIsUsedOnlyWhenItHasEightCharacters)
{
    struct Case {
        QString stored;
        bool kept;
    } cases[] = {{QStringLiteral("1234567"), false}, {QStringLiteral("12345678"), true}};
    auto state = started();
    for (const Case& c : cases) {
        store->values.insert(safetyKey, c.stored);
        await(state->writeSafetyCopy());
        EXPECT_EQ(store->values.value(safetyKey) == c.stored, c.kept);
        EXPECT_EQ(store->values.value(safetyKey).size(), c.kept ? c.stored.size() : safetyPasswordLength);
    }
}

TEST_F(AppStateBackupTest, markBackupSavedStoresTheTimeAndTheBackupIsNoLongerDue)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    exec(*state, QStringLiteral("SELECT 1"));
    const data::Row firearm = fullRow(state->db()->firearms(), QStringLiteral("f"));
    runOn(*state->db(), [firearm](data::Connection& connection) {
        data::insertRow(connection, firearm);
        connection.exec(QStringLiteral("UPDATE firearms SET deleted = 0, archived = 0"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->itemCount() == 1; }, 10000));
    EXPECT_TRUE(state->backupState().due);
    await(state->markBackupSaved());
    EXPECT_EQ(state->backupState(), (BackupStatus{false, QString()}));
    EXPECT_EQ(state->lastBackup(), std::optional(scheduler->now.toLocalTime()));
    EXPECT_EQ(QDateTime::fromString(store->values.value(QStringLiteral("pref_last_backup")), Qt::ISODateWithMs),
              scheduler->now.toLocalTime());
}

namespace {

class AppStateBackupReminderTest : public NotificationBusTest {
protected:
    void TearDown() override
    {
        state.reset();
        NotificationBusTest::TearDown();
    }

    std::optional<QDateTime> backupReminderAt()
    {
        for (const platform::NotificationRequest& request : pending()) {
            if (request.id == 900)
                return request.at.toLocalTime();
        }
        return std::nullopt;
    }

    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    DataHome home;
    std::unique_ptr<AppState> state;
};

} // namespace

TEST_F(AppStateBackupReminderTest, afterASavedBackupTheReminderComesOnTheBackupDayPlusTheInterval)
{
    store->values.insert(QStringLiteral("pref_backup_notify"), QStringLiteral("1"));
    store->values.insert(QStringLiteral("pref_backup_days"), QStringLiteral("30"));
    state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000, notifier});
    await(state->init());
    const data::Row firearm = fullRow(state->db()->firearms(), QStringLiteral("f"));
    runOn(*state->db(), [firearm](data::Connection& connection) {
        data::insertRow(connection, firearm);
        connection.exec(QStringLiteral("UPDATE firearms SET deleted = 0, archived = 0"));
    });
    const QDate today = scheduler->now.toLocalTime().date();
    // Never saved: tomorrow at 10:00.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backupReminderAt() == QDateTime(today.addDays(1), QTime(10, 0)); }, 10000));

    await(state->markBackupSaved());
    EXPECT_EQ(backupReminderAt(), QDateTime(today.addDays(30), QTime(10, 0)));
}
