/*
 * Takes the application's state through the life of its backups: writing and opening them,
 * replacing, recovering and repairing the collection, the safety copy, the clean-up at a start and
 * the reminder. The tests work on a real database and real files, with a clock they set
 * themselves, and make a new state over the same store and folder to stand for the next start.
 * Work that a start leaves to a worker thread is polled for with a time limit. What a dying
 * program leaves behind is either laid out by hand or made by a child process that is killed.
 */
#include "app/app_state.h"

#include "app/data/photo_repository.h"
#include "app/data/schema_queries.h"
#include "app/data/table_writes.h"
#include "app/data/transaction.h"
#include "app/media/thumbnails.h"
#include "app/models/item_kind.h"
#include "app/platform/export_folder.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_reader.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/backup_writer.h"
#include "app/services/backup/file_install.h"
#include "app/services/backup/opened_backup.h"
#include "app/services/backup/safety_password.h"
#include "app/services/backup_reminder.h"
#include "support/collection_fixture.h"
#include "support/data_home.h"
#include "support/end_process.h"
#include "support/file_contents.h"
#include "support/full_row.h"
#include "support/held_worker_pool.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/notification_bus_test.h"
#include "support/scoped_env.h"
#include "support/ui_gap_watch.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace services;

namespace {

// Longer than the eight characters that createBackup asks for.
const QString password = QStringLiteral("correct horse");
// Where the state keeps the safety copy's password; tests read it to open the copy themselves and
// overwrite it to try other passwords.
const QString safetyKey = QStringLiteral("safety_backup_password_v1");

class AppStateBackupTest : public ::testing::Test {
protected:
    // Returns once init has ended. The start-up clean-up may still be at work on its thread, so a
    // test that looks for its effect has to wait.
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

    // Sorted by id, so expected lists are alphabetical whatever the order of insertion: "three"
    // comes before "two".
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
        // Written out before the time is set: bytes still in the buffer would reach the file later
        // and move its modification time to the present.
        file.flush();
        if (modified)
            file.setFileTime(*modified, QFileDevice::FileModificationTime);
    }

    // Adds the picture p.jpg with its row; gives the picture's path.
    static QString addPicture(AppState& state, const QByteArray& content)
    {
        const QString picture = QDir(state.photosDir()).filePath(QStringLiteral("p.jpg"));
        writeFile(picture, content);
        const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("p"));
        runOn(*state.db(), [photo](data::Connection& connection) {
            data::insertRow(connection, photo);
            // The update names no row and so changes every photo, which suits a collection whose
            // only picture is this one.
            connection.exec(QStringLiteral("UPDATE photos SET file_name = 'p.jpg', deleted = 0"));
        });
        return picture;
    }

    // Leaves a staging tree of that many folders of 1,000 empty files, as an interrupted opening would.
    void leaveStagingTree(int folders)
    {
        const QString staging = home.appFile(QStringLiteral("restore-staging"));
        // The folders are called 0, 1, 2 and so on; a later test looks for folder 0 to learn
        // whether the old tree is gone.
        for (int folder = 0; folder < folders; ++folder) {
            const QDir inside(QDir(staging).filePath(QString::number(folder)));
            ASSERT_TRUE(inside.mkpath(QStringLiteral(".")));
            for (int file = 0; file < 1000; ++file)
                ASSERT_TRUE(QFile(inside.filePath(QString::number(file))).open(QIODevice::WriteOnly));
        }
    }

    // Leaves a staging tree nested deeper than the longest path the system takes, made one level
    // at a time from the level above: nothing that names its entries by full path reaches the
    // bottom, so the tree cannot be removed that way.
    void leaveStagingTreeTooDeepToName()
    {
        const QString staging = home.appFile(QStringLiteral("restore-staging"));
        ASSERT_TRUE(QDir().mkpath(staging));
        int level = ::open(QFile::encodeName(staging).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(level, 0);
        const std::string name(200, 'd');
        // Twenty-five names of 200 characters, each with a separator, add 25 x 201 = 5025 bytes to
        // the path, more than the 4096 Linux takes, while each name stays within the usual limit
        // of 255.
        for (int depth = 0; depth < 25; ++depth) {
            ASSERT_EQ(::mkdirat(level, name.c_str(), 0700), 0);
            // Opened relative to its parent, whose descriptor is closed straight after, so the
            // descent holds at most two descriptors at a time.
            const int next = ::openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(level);
            ASSERT_GE(next, 0);
            level = next;
        }
        const int file = ::openat(level, "a.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(file, 0);
        ::close(file);
        ::close(level);
    }

    // Reads the file anew at each call, so it can serve inside a waiting condition.
    QByteArray diagnosticLog() const { return file_contents::of(home.appFile(QStringLiteral("logs/diagnostic.log"))); }

    // Gives the sentence of the BackupException that ends the task, or an empty text when the task
    // succeeds. Other exceptions pass through and fail the test.
    static QString sentenceOf(QCoro::Task<>&& task)
    {
        try {
            await(std::move(task));
        } catch (const BackupException& error) {
            return error.sentence();
        }
        return QString();
    }

    // Declared before the variable that names it: members are made in order and destroyed in
    // reverse, so the folder exists as long as XDG_RUNTIME_DIR points to it.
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
    // The limit is an hour, so 90 and 61 minutes are too old and 30 are not. The file in the
    // subfolder and the one behind the link are 90 minutes old as well, yet both have to stay.
    writeFile(QDir(outgoing).filePath(QStringLiteral("old.oxbackup")), "x", now.addSecs(-90 * 60));
    writeFile(QDir(outgoing).filePath(QStringLiteral("new.oxbackup")), "x", now.addSecs(-30 * 60));
    writeFile(QDir(outgoing).filePath(QStringLiteral("sub/old.oxbackup")), "x", now.addSecs(-90 * 60));
    writeFile(QDir(platform::exportDir()).filePath(QStringLiteral("shared.pdf")), "x", now.addSecs(-61 * 60));
    // Written with the current time: the staging folder goes whatever the age of its files.
    writeFile(home.appFile(QStringLiteral("restore-staging/a.jpg")), "x", now);
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("linked.pdf")), "x", now.addSecs(-90 * 60));
    QFile::link(elsewhere.filePath(QStringLiteral("linked.pdf")), QDir(outgoing).filePath(QStringLiteral("link.pdf")));

    auto state = started();
    // The clean-up runs on a worker thread, started and not waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home.appFile(QStringLiteral("restore-staging"))); }, 10000));
    // Only the staging folder was waited for, so these checks rely on the exports having been
    // dealt with by the time it is gone.
    EXPECT_EQ(QDir(outgoing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"link.pdf", "new.oxbackup", "sub"}));
    EXPECT_TRUE(QFileInfo::exists(QDir(outgoing).filePath(QStringLiteral("sub/old.oxbackup"))));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("linked.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(platform::exportDir()).filePath(QStringLiteral("shared.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(home.appFile(QStringLiteral("restore-staging"))));
}

TEST_F(AppStateBackupTest, aStagingTreeTheStartUpCleanUpCannotRemoveIsRecordedInTheDiagnosticLog)
{
    const QString staging = home.appFile(QStringLiteral("restore-staging"));
    // The tree outlives the data folder's own removal, which names entries by full path too.
    const auto removeTree = qScopeGuard([&] { QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), staging}); });
    leaveStagingTreeTooDeepToName();
    // Declared after the guard, so the state is destroyed before the guard removes the tree.
    auto state = started();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return diagnosticLog().contains("[passed over: removing a restore's staging folder]"); }, 10000))
        << diagnosticLog().toStdString();
    // The failed removal stops nothing: the start has gone through and the tree is still in place.
    EXPECT_TRUE(QFileInfo::exists(staging));
}

// Removing a staging tree of 40,000 files takes about a second; the start-up clean-up does it on
// a worker thread, so the event loop keeps turning meanwhile.
TEST_F(AppStateBackupTest, theStartUpCleanUpRemovesAStagingTreeWhileTheEventLoopRuns)
{
    const QString staging = home.appFile(QStringLiteral("restore-staging"));
    leaveStagingTree(40);
    // Started before the state is made, so that a pause during init counts too.
    UiGapWatch watch;
    auto state = started();
    // On a machine busy with other disk work the removal itself may take a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(staging); }, 100000));
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);
}

// A backup opened at once after the start goes into the staging folder the start-up clean-up is
// still removing: the opening waits for it, or its files vanish under it.
TEST_F(AppStateBackupTest, aBackupOpenedWhileTheStartUpCleanUpRunsKeepsItsStagedFiles)
{
    auto state = started();
    addPicture(*state, "in the backup");
    QTemporaryDir kept;
    const QString file = kept.filePath(QStringLiteral("kept.oxbackup"));
    // Moved out of the exports folder, where the clean-up or a later backup could delete it.
    ASSERT_TRUE(QFile::rename(await(state->createBackup(password, {})), file));
    state.reset();

    const QString staging = home.appFile(QStringLiteral("restore-staging"));
    // Laid between the two states, so the second start's clean-up is the one that finds it. 20,000
    // files keep it busy while the backup is opened.
    leaveStagingTree(20);
    state = started();
    const OpenedBackup opened = await(state->openBackupFile(file, password, {}));
    QFile staged(QDir(opened.stagingPath).filePath(QStringLiteral("p.jpg")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), "in the backup");
    // With folder 0 gone, the opening did not just put its file among the leftovers but had the
    // old tree removed first.
    EXPECT_FALSE(QFileInfo::exists(QDir(staging).filePath(QStringLiteral("0"))));
}

// The start-up clean-up deletes unfinished and old backups: a backup begun while it runs (the lock
// held for a dialog, which keeps the exports) waits for it to end instead of losing its file under
// it. Two hours on, every file in the backups folder is old to the clean-up, the new backup's
// unfinished file too, and it has thousands to delete.
TEST_F(AppStateBackupTest, aBackupWrittenWhileTheStartUpCleanUpRunsWaitsForIt)
{
    scheduler->now = QDateTime::currentDateTimeUtc().addSecs(2 * 60 * 60);
    const QDir outgoing(home.appFile(QStringLiteral("exports")));
    ASSERT_TRUE(outgoing.mkpath(QStringLiteral(".")));
    for (int file = 0; file < 5000; ++file)
        ASSERT_TRUE(QFile(outgoing.filePath(QStringLiteral("old-%1.oxbackup").arg(file))).open(QIODevice::WriteOnly));
    auto state = started();
    state->holdLockUntilResume();
    addTrust(*state, QStringLiteral("t1"));
    const QString written = await(state->createBackup(password, {}));
    // The list holds the new backup alone: the 5,000 old files are gone and the new one, no
    // younger to the clean-up than they were, is still there.
    EXPECT_EQ(outgoing.entryList(QDir::Files), QStringList{QFileInfo(written).fileName()});
    // Opening the file shows that its content is whole too, and not just its name in place.
    EXPECT_EQ(await(state->openBackupFile(written, password, {})).tables.value(QStringLiteral("trusts")).rows.size(), 1u);
}

// The program started by the next test: opens the backup into the staging folder it is given and
// cancels after 100 files, which moves them aside for a worker to remove; no worker is free, so
// they stay there until the test kills the program.
TEST(AppStateBackupChild, DISABLED_cancelsAnOpeningAndWaitsToBeKilled)
{
    const CancelToken cancel;
    const auto stopAfter100 = [&](const BackupProgress& progress) {
        // The request is made from inside the progress report, so the reading stops with exactly
        // 100 files staged, the number the parent test counts.
        if (progress.done == 100)
            cancel.request();
    };
    HeldWorkerPool workers;
    EXPECT_THROW(readBackupFile(qEnvironmentVariable("QUELBROOK_TEST_BACKUP"), password,
                                qEnvironmentVariable("QUELBROOK_TEST_STAGING"), data::AppDatabase::schemaVersion,
                                std::nullopt, stopAfter100, cancel),
                 Cancelled);
    std::printf("moved aside\n");
    // Standard output to a pipe is buffered; without the flush the line would stay in this process
    // and the parent would wait in vain.
    std::fflush(stdout);
    // Ten minutes outlast the parent's wait of one minute, so the child is still there to be
    // killed.
    QThread::sleep(600);
}

// A cancelled opening moves its files aside and removes them on a worker; a program killed before
// that ended leaves them, and the next start removes them once the collection is open.
TEST_F(AppStateBackupTest, filesACancelledOpeningMovedAsideAreRemovedAtTheNextStartAfterAKill)
{
    QTemporaryDir sources;
    BackupSnapshot snapshot;
    snapshot.schemaVersion = data::AppDatabase::schemaVersion;
    // Three times the number at which the child cancels, so the opening is stopped well before its
    // end.
    for (int n = 0; n < 300; ++n) {
        const QString path = sources.filePath(QStringLiteral("f%1.jpg").arg(n));
        writeFile(path);
        snapshot.files.emplace_back(QFileInfo(path).fileName(), path);
    }
    const QString file = sources.filePath(QStringLiteral("b.oxbackup"));
    writeBackupFile(snapshot, password, file, std::nullopt, {}, {});
    ASSERT_TRUE(QDir().mkpath(home.appFolder()));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUELBROOK_TEST_BACKUP"), file);
    environment.insert(QStringLiteral("QUELBROOK_TEST_STAGING"), home.appFile(QStringLiteral("restore-staging")));
    child.setProcessEnvironment(environment);
    // Starts this same test program again, narrowed to the one test above. Its DISABLED_ prefix
    // keeps that test out of ordinary runs, so disabled tests have to be allowed here.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=AppStateBackupChild.DISABLED_cancelsAnOpeningAndWaitsToBeKilled")});
    // A failed assertion leaves the test early; the guard ends the child in that case as well.
    const auto killChild = qScopeGuard([&] { endProcess(child); });
    // The wait also ends when the child stops by itself, so a crash is reported at once with its
    // error output and not after a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.readAllStandardOutput().contains("moved aside") ||
                                             child.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    // A kill cannot be caught, so the child gets no chance to tidy up.
    child.kill();
    child.waitForFinished();
    // The moved folder keeps the staging folder's name with a suffix that is not known beforehand,
    // so it is looked up by pattern; exactly one is expected.
    const QStringList aside =
        QDir(home.appFolder()).entryList({QStringLiteral("restore-staging.removed-*")}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    const QString left = home.appFile(aside.front());
    EXPECT_EQ(QDir(left).entryList(QDir::Files).size(), 100);

    // Made here and not with started(), because the listener has to be connected before init runs.
    AppState state(AppState::Options{store, scheduler->clock(), scheduler, 1000});
    std::optional<bool> leftWhenOpen;
    QObject::connect(&state, &AppState::changed, [&] {
        // Records, at the first change that finds the state no longer loading, whether the
        // leftover folder is still there; later changes do not overwrite the answer.
        if (!leftWhenOpen && state.status() != AppStatus::loading)
            leftWhenOpen = QFileInfo::exists(left);
    });
    await(state.init());
    // An answer that was never recorded fails here too, as an empty optional does not equal true.
    EXPECT_EQ(leftWhenOpen, true) << "the collection opens first";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(left); }, 20000));
}

TEST_F(AppStateBackupTest, startUpFinishesARestoreWhoseRowsCommittedAndUndoesOneWhoseRowsDidNot)
{
    const QString photos = home.appFile(QStringLiteral("photos"));
    QTemporaryDir sources;
    writeFile(sources.filePath(QStringLiteral("a.jpg")), "new picture");
    writeFile(sources.filePath(QStringLiteral("b.jpg")), "the backup's b");
    // The collection below already has a b.jpg but no a.jpg, so undoing has to keep an old file
    // and leave no new one, while finishing has to replace one and add the other.
    const InstallSources brought{{QStringLiteral("a.jpg"), sources.filePath(QStringLiteral("a.jpg"))},
                                 {QStringLiteral("b.jpg"), sources.filePath(QStringLiteral("b.jpg"))}};
    // Maps each file in the photos folder to its bytes. Hidden files are included, so a staged
    // file left behind would break the comparison.
    const auto contents = [&] {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(photos).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(photos).filePath(name));
            files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        return files;
    };

    // Killed after staging, before its rows committed.
    auto state = started();
    addTrust(*state, QStringLiteral("before"));
    writeFile(QDir(photos).filePath(QStringLiteral("b.jpg")), "kept");
    // The files are staged but the install is not recorded in the database, which tells the next
    // start that the rows never committed.
    stageFileInstall(photos, brought, false);
    state.reset();
    state = started();
    EXPECT_EQ(contents(), (std::map<QString, QByteArray>{{"b.jpg", "kept"}}));

    // Killed after its rows committed, before its files were placed.
    const FileInstall install = stageFileInstall(photos, brought, false);
    // The record is written in the same transaction as the change to the rows, so the two commit
    // together or not at all. Finding the record, the next start knows that the files still have
    // to be placed.
    runOn(*state->db(), [install](data::Connection& connection) {
        data::inTransaction(connection, [&] {
            connection.exec(QStringLiteral("DELETE FROM trusts"));
            recordFileInstall(connection, install);
        });
    });
    state.reset();
    state = started();
    EXPECT_EQ(contents(), (std::map<QString, QByteArray>{{"a.jpg", "new picture"}, {"b.jpg", "the backup's b"}}));
    EXPECT_EQ(trustIds(*state), QStringList());
    // The record goes once the files are in place; otherwise a later start would take the restore
    // for unfinished.
    EXPECT_FALSE(runOn(*state->db(), [](data::Connection& connection) {
        return data::tableExists(connection, QStringLiteral("file_install"));
    }));
}

TEST_F(AppStateBackupTest, startUpRemovesWhatAnInterruptedBackupOrSafetyCopyLeft)
{
    const QDateTime now = scheduler->now;
    // All of these carry the current time, so they have to go for being unfinished and not for
    // their age. The finished safety copy in the same folder has to stay.
    const QString unfinished[] = {QStringLiteral("exports/Quelbrook-backup-2026-01-01-1200.oxbackup.part"),
                                  QStringLiteral("safety/safety-before-replace.oxbackup.part"),
                                  QStringLiteral("safety/safety-before-replace.oxbackup.part.part"),
                                  QStringLiteral("safety-staging/a.jpg")};
    for (const QString& file : unfinished)
        writeFile(home.appFile(file), "x", now);
    writeFile(home.appFile(QStringLiteral("safety/safety-before-replace.oxbackup")), "the safety copy", now);

    auto state = started();
    // The clean-up runs on a worker after the start.
    for (const QString& file : unfinished)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home.appFile(file)); }, 10000)) << file.toStdString();
    // The folder itself has to go as well, not just the file in it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(home.appFile(QStringLiteral("safety-staging"))); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(home.appFile(QStringLiteral("safety/safety-before-replace.oxbackup"))));
}

TEST_F(AppStateBackupTest, aReplaceRefusedAtTheTableStepKeepsTheCollectionItsFilesAndAWholeSafetyCopy)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    const QString picture = addPicture(*state, "in the backup");
    const QString file = await(state->createBackup(password, {}));
    // The picture and the trusts now differ from the backup, so a collection left alone can be
    // told from one that was replaced.
    writeFile(picture, "changed since");
    addTrust(*state, QStringLiteral("two"));

    OpenedBackup opened = await(state->openBackupFile(file, password, {}));
    // A column the table does not have makes the replace fail when it comes to the rows. Each row
    // gets a value for it, so that names and values still agree in number and the unknown column
    // is the only thing wrong.
    TableRows& trusts = opened.tables[QStringLiteral("trusts")];
    trusts.columns.append(QStringLiteral("from_a_newer_app"));
    for (std::vector<SqlValue>& row : trusts.rows)
        row.emplace_back(qint64(1));
    try {
        await(state->replaceEntireCollection(opened));
        FAIL() << "replaced";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), "This backup holds records this version of the app cannot take in. Your existing "
                                   "data was not changed.");
    }
    EXPECT_EQ(trustIds(*state), (QStringList{"one", "two"}));
    // Hidden files are listed too, so a file staged for the replace and left behind would show.
    EXPECT_EQ(QDir(state->photosDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
    QFile kept(picture);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "changed since");

    // The safety copy holds the collection as it still is.
    const QString safety = home.appFile(QStringLiteral("safety/safety-before-replace.oxbackup"));
    // Opened with the password from the store and into a folder of its own, apart from the state's
    // staging folder.
    const std::optional<OpenedBackup> copy =
        await(openBackup(safety, store->values.value(safetyKey), home.appFile(QStringLiteral("check-staging"))));
    ASSERT_TRUE(copy);
    // Two trusts and the changed picture show that the copy was taken from the collection just
    // before the replace; the backup holds one trust and the older picture.
    EXPECT_EQ(copy->tables.value(QStringLiteral("trusts")).rows.size(), 2u);
    QFile copied(QDir(copy->stagingPath).filePath(QStringLiteral("p.jpg")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "changed since");
}

TEST_F(AppStateBackupTest, createBackupEmptiesTheExportFoldersUnlessASharedFileMayStillBeInUse)
{
    auto state = started();
    addTrust(*state, QStringLiteral("t1"));
    const QString older = home.appFile(QStringLiteral("exports/older.oxbackup"));

    writeFile(older);
    // While the lock is held off, a file shared earlier may still be in use by whoever received
    // it, so the older export has to survive this backup.
    state->holdLockUntilResume();
    const QString held = await(state->createBackup(password, {}));
    EXPECT_TRUE(QFileInfo::exists(older));

    state->onResumed();
    // A backup's file name carries the time to the minute. Without this step the second backup
    // could take the first one's name, and the check that the held file is gone would fail.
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
        // Seven characters, one short of the minimum.
        await(state->createBackup(QStringLiteral("1234567"), {}));
        FAIL() << "written";
    } catch (const BackupException& error) {
        EXPECT_EQ(error.sentence(), "Use at least 8 characters");
    }
}

TEST_F(AppStateBackupTest, replacingKeepsASafetyCopyOfTheCollectionBeforeThatRecoveringAppliesAgainAndAgain)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    const QString file = await(state->createBackup(password, {}));
    addTrust(*state, QStringLiteral("two"));

    // The safety copy made here holds one and two, and the collection goes back to one.
    await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {}))));
    EXPECT_EQ(trustIds(*state), QStringList{"one"});
    addTrust(*state, QStringLiteral("three"));
    // This second replace writes the copy anew with one and three, so recovering has to bring back
    // these two and not the earlier pair.
    await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {}))));
    EXPECT_EQ(trustIds(*state), QStringList{"one"});

    const QString safety = home.appFile(QStringLiteral("safety"));
    // Still a single file after two replaces, with no unfinished one beside it.
    EXPECT_EQ(QDir(safety).entryList(QDir::Files | QDir::Hidden), QStringList{"safety-before-replace.oxbackup"});
    const QString stored = store->values.value(safetyKey);
    // The store held no password at the first replace, so this one was generated: it has the set
    // length and uses only characters of the set alphabet.
    EXPECT_EQ(stored.size(), safetyPasswordLength);
    for (const QChar c : stored)
        EXPECT_TRUE(safetyPasswordAlphabet.contains(c));

    // Recovering does not use the copy up: the second round finds the same file and password and
    // gives the same trusts.
    for (int round = 0; round < 2; ++round) {
        await(state->recoverSafetyCopy());
        EXPECT_EQ(trustIds(*state), (QStringList{"one", "three"}));
        EXPECT_FALSE(QFileInfo::exists(home.appFile(QStringLiteral("safety-staging"))));
    }
    EXPECT_EQ(store->values.value(safetyKey), stored);
}

// One relay follows the whole replace: the safety copy's reports come before it is written, the
// steps of putting the backup in place after, from none to all.
TEST_F(AppStateBackupTest, aReplaceReportsTheSafetyCopyThenTheStepsOfTheReplace)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    const QString file = await(state->createBackup(password, {}));
    bool copyWritten = false;
    // Each report is kept with whether the safety copy had been written by then, so the callback
    // divides the list in two.
    std::vector<std::pair<bool, JobProgress>> reports;
    await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {})), {},
                                         [&copyWritten] { copyWritten = true; },
                                         [&](const JobProgress& progress) { reports.emplace_back(copyWritten, progress); }));
    // The first report made after the copy was written. Were it the first of all, the copy would
    // have reported nothing; were there none, the replace would have reported nothing.
    const auto replacing = std::find_if(reports.begin(), reports.end(), [](const auto& report) { return report.first; });
    ASSERT_NE(replacing, reports.begin()) << "the safety copy reports first";
    ASSERT_NE(replacing, reports.end()) << "then the replace";
    // The number of steps is not fixed here; the reports only have to run from 0 of the total to
    // all of it.
    const qint64 total = replacing->second.total;
    EXPECT_GT(total, 0);
    EXPECT_EQ(replacing->second, (JobProgress{0, total}));
    EXPECT_EQ(reports.back().second, (JobProgress{total, total}));
    EXPECT_EQ(trustIds(*state), QStringList{"one"});
}

TEST_F(AppStateBackupTest, aReplaceCancelledOrFailedWhileTheSafetyCopyIsWrittenChangesNothing)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    const QString file = await(state->createBackup(password, {}));
    // Puts a safety copy in place beforehand, so that both cases can show it is still there, byte
    // for byte, after a replace that did not go through.
    await(state->writeSafetyCopy());
    const QString safety = home.appFile(QStringLiteral("safety"));
    const QByteArray olderCopy = [&] {
        QFile copy(QDir(safety).filePath(QStringLiteral("safety-before-replace.oxbackup")));
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    }();
    // An unreadable copy would give no bytes here, and the comparisons below would then say
    // nothing.
    ASSERT_FALSE(olderCopy.isEmpty());
    addTrust(*state, QStringLiteral("two"));

    struct Case {
        const char* what;
        bool cancelled;
        // The last table cannot be read: the copy fails once the others are in it.
        bool lastTableGone;
        const char* sentence;
    } cases[] = {
        {"cancelled", true, false, ""},
        {"failed midway", false, true, "Could not write the backup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CancelToken cancel;
        if (c.cancelled)
            cancel.request();
        // The table is out of the way only during the replace. It gets its name back before the
        // checks, which need the collection whole.
        if (c.lastTableGone)
            exec(*state, QStringLiteral("ALTER TABLE round_logs RENAME TO gone"));
        bool copyWritten = false;
        QString sentence;
        try {
            // The token goes to the replace alone, so in the cancelled case the backup is still
            // opened and the cancellation meets the replace.
            await(state->replaceEntireCollection(await(state->openBackupFile(file, password, {})), cancel,
                                                 [&] { copyWritten = true; }));
            ADD_FAILURE() << "replaced";
        } catch (const Cancelled&) {
            // Leaves the sentence empty, as the cancelled case expects: a cancellation is not
            // reported as a failed backup.
            EXPECT_TRUE(c.cancelled);
        } catch (const BackupException& error) {
            sentence = error.sentence();
        }
        if (c.lastTableGone)
            exec(*state, QStringLiteral("ALTER TABLE gone RENAME TO round_logs"));
        EXPECT_EQ(sentence, QString::fromUtf8(c.sentence));
        // The callback comes only after a finished copy, so it must not have run in either case.
        EXPECT_FALSE(copyWritten);
        EXPECT_EQ(trustIds(*state), (QStringList{"one", "two"}));
        EXPECT_EQ(QDir(safety).entryList(QDir::Files | QDir::Hidden), QStringList{"safety-before-replace.oxbackup"});
        QFile copy(QDir(safety).filePath(QStringLiteral("safety-before-replace.oxbackup")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), olderCopy) << "the older safety copy stays whole";
    }
}

TEST_F(AppStateBackupTest, recoveringWithoutASafetyCopyChangesNothing)
{
    const QString sentence = QStringLiteral("No safety copy from a previous replace was found on this device.");
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    EXPECT_EQ(sentenceOf(state->recoverSafetyCopy()), sentence);
    // A stored password without a file beside it does not count as a safety copy either, and the
    // answer is the same.
    store->values.insert(safetyKey, QStringLiteral("a stored password"));
    EXPECT_EQ(sentenceOf(state->recoverSafetyCopy()), sentence);
    EXPECT_EQ(trustIds(*state), QStringList{"one"});
}

TEST_F(AppStateBackupTest, aStoredSafetyPasswordIsUsedOnlyWhenItHasEightCharacters)
{
    // The two sides of the limit: a password of seven characters is replaced by a generated one,
    // one of eight is used as it stands.
    struct Case {
        QString stored;
        bool kept;
    } cases[] = {{QStringLiteral("1234567"), false}, {QStringLiteral("12345678"), true}};
    auto state = started();
    for (const Case& c : cases) {
        store->values.insert(safetyKey, c.stored);
        await(state->writeSafetyCopy());
        EXPECT_EQ(store->values.value(safetyKey) == c.stored, c.kept);
        // A replaced password has the generated length and is written back to the store, or the
        // new copy could not be opened later.
        EXPECT_EQ(store->values.value(safetyKey).size(), c.kept ? c.stored.size() : safetyPasswordLength);
    }
}

TEST_F(AppStateBackupTest, markBackupSavedStoresTheTimeAndTheBackupIsNoLongerDue)
{
    auto state = started();
    addTrust(*state, QStringLiteral("one"));
    exec(*state, QStringLiteral("SELECT 1"));
    const data::Row firearm = fullRow(state->db()->firearms(), QStringLiteral("f"));
    // The firearm is made neither deleted nor archived, so that it counts as an item of the
    // collection.
    runOn(*state->db(), [firearm](data::Connection& connection) {
        data::insertRow(connection, firearm);
        connection.exec(QStringLiteral("UPDATE firearms SET deleted = 0, archived = 0"));
    });
    // The count follows the write a little later, so it is waited for before the backup's state is
    // looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->itemCount() == 1; }, 10000));
    EXPECT_TRUE(state->backupState().due);
    await(state->markBackupSaved());
    EXPECT_EQ(state->backupState(), (BackupStatus{false, QString()}));
    // The saved time comes from the scheduler's clock, which stands still here, so it can be
    // compared exactly. The store keeps it as ISO text with milliseconds, so nothing is lost on
    // the way.
    EXPECT_EQ(state->lastBackup(), std::optional(scheduler->now.toLocalTime()));
    EXPECT_EQ(QDateTime::fromString(store->values.value(QStringLiteral("pref_last_backup")), Qt::ISODateWithMs),
              scheduler->now.toLocalTime());
}

namespace {

// Adds an application state to the notification fixture, whose notifier and scheduler the state is
// given.
class AppStateBackupReminderTest : public NotificationBusTest {
protected:
    // The state works with the base class's notifier, so it has to go before the base is torn
    // down.
    void TearDown() override
    {
        state.reset();
        NotificationBusTest::TearDown();
    }

    // Looks for the reminder's id among the pending requests and gives its time as local time, or
    // nothing while none is planned. It asks afresh at each call, so it can be polled.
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
    // Stored before init, so the state finds the reminder switched on and the interval of 30 days
    // when it starts.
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
    // Checked without a wait: the reminder has moved from tomorrow to 30 days from today by the
    // time markBackupSaved has ended.
    EXPECT_EQ(backupReminderAt(), QDateTime(today.addDays(30), QTime(10, 0)));
}

// The list draws covers from the process's thumbnails; a photo file that was missing when its
// thumbnail was asked for is drawn once a repair from a backup has put it back.
TEST_F(AppStateBackupTest, repairingPhotosForgetsTheThumbnailsSoARestoredPictureIsDrawn)
{
    auto state = started();
    const QString id = await(models::firearmKind().repo(*state->db()).save(data::Record{{"make", "Colt"}, {"model", "Python"}}));
    // Lies outside the collection; addFromFile takes it in, and fileFor gives the path of the
    // collection's own file.
    const QString picture = QDir(runtime.path()).filePath(QStringLiteral("cover.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    const data::Photo photo = await(state->photos()->addFromFile(QStringLiteral("firearm"), id, picture));
    const QString file = state->photos()->fileFor(photo);
    const QString backup = await(state->createBackup(password, {}));

    // Removed only after the backup was written, so the backup holds the picture while the
    // collection has just its row.
    ASSERT_TRUE(QFile::remove(file));
    media::Thumbnails& thumbnails = media::Thumbnails::shared();
    constexpr int edge = 56;
    // Asks for the thumbnail again and again until it is no longer pending; false after five
    // seconds.
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return thumbnails.find(file, edge).state != media::Thumbnails::State::pending; }, 5000);
    };
    ASSERT_TRUE(settled());
    // The missing file is now remembered as unreadable. Unless the repair drops that answer, the
    // lookup after it would give the same one again.
    ASSERT_EQ(thumbnails.find(file, edge).state, media::Thumbnails::State::unreadable);

    const PhotoRepairResult repaired = await(state->repairMissingPhotos(await(state->openBackupFile(backup, password, {}))));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(repaired.restored, 1);
    // The thumbnail has to be made anew from the restored file, which again takes a moment.
    ASSERT_TRUE(settled());
    const media::Thumbnails::Lookup drawn = thumbnails.find(file, edge);
    EXPECT_EQ(drawn.state, media::Thumbnails::State::ready);
    // The picture of 64 x 48 comes back as a square of 56 x 56.
    EXPECT_EQ(drawn.image.size(), QSize(edge, edge));
    // The picture has one colour throughout, so its middle pixel stands for the whole. A summed
    // difference of up to 3 over the channels leaves room for rounding when the image is scaled or
    // saved.
    const QColor centre = drawn.image.pixelColor(edge / 2, edge / 2);
    const QColor expected(Qt::darkCyan);
    EXPECT_LE(std::abs(centre.red() - expected.red()) + std::abs(centre.green() - expected.green()) +
                  std::abs(centre.blue() - expected.blue()),
              3);
}
