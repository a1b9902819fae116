/*
 * Tests how the files of a restore reach the photos folder so that a stop at any moment can be
 * settled at the next start. Copies are first staged beside their places, then a marker commits in
 * the same transaction as the restored rows, and last the copies are renamed into place and the
 * marker is removed. Settling goes by the marker: with it the install is finished, without it the
 * staged copies are removed. The tests break off this sequence at different points and then check
 * the folder, the rows and the marker.
 */
#include "app/services/backup/file_install.h"

#include "app/data/schema_queries.h"
#include "app/data/transaction.h"
#include "app/services/backup/backup_exception.h"
#include "app/util/atomic_file.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "support/backup_collection.h"
#include "support/crash_image.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace services;

namespace {

// A collection whose photos folder holds the fixture's files, and a source folder with the files
// an install brings: p1.jpg with other bytes than the collection's (a shared name), and new.jpg.
class FileInstallTest : public ::testing::Test {
protected:
    BackupCollection collection;
    QTemporaryDir sources;
    // Read from the folder that collection sets up, so it has to stay declared after collection.
    std::map<QString, QByteArray> before = folderContents(collection.photosDir);

    FileInstallTest()
    {
        BackupCollection::writeFile(sources.filePath(QStringLiteral("p1.jpg")), "the backup's p1");
        BackupCollection::writeFile(sources.filePath(QStringLiteral("new.jpg")), "a new picture");
    }

    InstallSources brought() const
    {
        return {{QStringLiteral("p1.jpg"), sources.filePath(QStringLiteral("p1.jpg"))},
                {QStringLiteral("new.jpg"), sources.filePath(QStringLiteral("new.jpg"))}};
    }

    // The photos folder once the install is finished.
    std::map<QString, QByteArray> after(bool replacesFolder) const
    {
        // A merge keeps the files already there, with p1.jpg overwritten and new.jpg added. A
        // replace starts from nothing and ends with just these two.
        std::map<QString, QByteArray> files = replacesFolder ? std::map<QString, QByteArray>{} : before;
        files[QStringLiteral("p1.jpg")] = "the backup's p1";
        files[QStringLiteral("new.jpg")] = "a new picture";
        return files;
    }

    // Stages the install and commits its marker with a row, as a restore does.
    FileInstall stageAndCommit(bool replacesFolder)
    {
        // The copies are made before the transaction starts, so a committed marker always has its
        // files waiting on disk.
        const FileInstall install = stageFileInstall(collection.photosDir, brought(), replacesFolder);
        runOn(collection.db, [install](data::Connection& connection) {
            // The row and the marker commit together or not at all. That is what lets a later
            // start take the marker as proof that the restored rows are in the database.
            data::inTransaction(connection, [&] {
                connection.exec(QStringLiteral("UPDATE trusts SET name = 'restored'"));
                recordFileInstall(connection, install);
            });
        });
        return install;
    }

    // Does what a start of the program does with an install left behind. Passing other moves lets
    // a test replace the file operations it uses.
    InstallState settle(const InstallMoves& moves = InstallMoves::standard())
    {
        return runOn(collection.db, [photos = collection.photosDir, moves](data::Connection& connection) {
            return settleInterruptedInstall(connection, photos, moves);
        });
    }

    bool markerLeft()
    {
        return runOn(collection.db, [](data::Connection& connection) {
            return data::tableExists(connection, QStringLiteral("file_install"));
        });
    }
};

} // namespace

TEST_F(FileInstallTest, aCommittedInstallStoppedAtAnyStepOfItsFinishIsFinishedAtTheNextStart)
{
    for (const bool replacesFolder : {false, true}) {
        SCOPED_TRACE(replacesFolder ? "replace" : "merge");
        // The pass before has changed the folder, so it is built anew from the fixture's files.
        QDir(collection.photosDir).removeRecursively();
        QDir().mkpath(collection.photosDir);
        for (const auto& [name, content] : before)
            BackupCollection::writeFile(QDir(collection.photosDir).filePath(name), content);
        const FileInstall install = stageAndCommit(replacesFolder);
        const TableMap committed = collection.tables();
        ASSERT_TRUE(markerLeft()) << "the marker was committed with the row";

        // A kill before each rename, and one after the last.
        CrashImages images(collection.file, collection.photosDir);
        InstallMoves moves = InstallMoves::standard();
        // Copies the database and folder just before each rename and then does the real rename, so
        // the install itself goes on undisturbed.
        moves.rename = [&](const QString& from, const QString& to) {
            images.take();
            replaceByRename(from, to);
        };
        // An empty result means that no file was left unplaced.
        EXPECT_TRUE(runOn(collection.db, [install, moves](data::Connection& connection) {
                        return finishFileInstall(connection, install, moves);
                    }).empty());
        images.take();
        // Two files give two renames, with an image before each, and the third is the one taken
        // after the finish.
        ASSERT_EQ(images.size(), 3u);
        for (std::size_t n = 0; n < images.size(); ++n) {
            SCOPED_TRACE(n);
            // Starts from each image as after a kill at that point. All three must end the same:
            // image 0 has both files still to place, image 1 has one, image 2 has none.
            const CrashImages::Started started = images.start(n, collection.key);
            EXPECT_EQ(started.tables, committed);
            EXPECT_EQ(started.files, after(replacesFolder));
            EXPECT_FALSE(started.installLeft);
        }
        EXPECT_EQ(folderContents(collection.photosDir), after(replacesFolder));
        EXPECT_FALSE(markerLeft());
    }
}

TEST_F(FileInstallTest, filesStagedForRowsThatNeverCommittedAreRemovedAtTheNextStart)
{
    const TableMap rows = collection.tables();
    // Stages without recording a marker, as if the program had stopped before its transaction
    // committed.
    stageFileInstall(collection.photosDir, brought(), true);
    EXPECT_NE(folderContents(collection.photosDir), before) << "the copies wait beside their places";
    EXPECT_EQ(settle(), InstallState::settled);
    EXPECT_EQ(folderContents(collection.photosDir), before);
    EXPECT_EQ(collection.tables(), rows);
}

TEST_F(FileInstallTest, aStagingThatFailsRemovesWhatItStaged)
{
    InstallSources broken = brought();
    // The missing file comes after two good ones, so there are copies to take back when it fails.
    broken.emplace_back(QStringLiteral("missing.jpg"), sources.filePath(QStringLiteral("missing.jpg")));
    EXPECT_THROW(stageFileInstall(collection.photosDir, broken, false), FileSystemError);
    EXPECT_EQ(folderContents(collection.photosDir), before);
}

TEST_F(FileInstallTest, aFileThatCannotBePlacedKeepsTheMarkerUntilALaterStartPlacesIt)
{
    const QString blocked = QDir(collection.photosDir).filePath(QStringLiteral("new.jpg"));
    QDir().mkpath(blocked); // a folder where the file should go: no rename or copy can succeed
    const FileInstall install = stageAndCommit(false);
    InstallMoves moves = InstallMoves::standard();
    // Replaces the pause with nothing, so a blocked file does not slow the test down.
    moves.wait = [](int) {};
    const std::vector<UnplacedFile> unplaced = runOn(collection.db, [install, moves](data::Connection& connection) {
        return finishFileInstall(connection, install, moves);
    });
    // Only the blocked file is reported: p1.jpg is placed all the same, so one file that fails
    // does not hold up the others.
    ASSERT_EQ(unplaced.size(), 1u);
    EXPECT_EQ(unplaced.front().name, "new.jpg");
    EXPECT_EQ(unplaced.front().reason, "a folder of that name is in its place");
    EXPECT_TRUE(markerLeft());
    // The staged copy must outlive the failure, as a later start has nothing else to place.
    EXPECT_EQ(BackupCollection::readFile(incomingFileFor(blocked)), "a new picture");
    EXPECT_EQ(settle(moves), InstallState::waiting);
    EXPECT_EQ(await(settleBeforeInstall(collection.db, collection.photosDir)), QStringList{"new.jpg"})
        << "a new install goes ahead and learns which files still wait";
    EXPECT_TRUE(markerLeft());

    QDir(blocked).removeRecursively();
    // With the folder out of the way the same call places the waiting copy, and only then does the
    // marker go.
    EXPECT_EQ(settle(moves), InstallState::settled);
    EXPECT_EQ(folderContents(collection.photosDir), after(false));
    EXPECT_FALSE(markerLeft());
}

TEST_F(FileInstallTest, anInstallWhosePhotosFolderWasRemovedIsSettled)
{
    for (const bool replacesFolder : {false, true}) {
        SCOPED_TRACE(replacesFolder ? "replace" : "merge");
        stageAndCommit(replacesFolder);
        ASSERT_TRUE(QDir(collection.photosDir).removeRecursively()) << "the waiting copies went with it";
        // No copy is left to place, so waiting would be pointless: the state is settled, not
        // waiting, and the marker goes. The folder is made again but stays empty, even after a
        // merge.
        EXPECT_EQ(settle(), InstallState::settled);
        EXPECT_FALSE(markerLeft());
        EXPECT_TRUE(QFileInfo(collection.photosDir).isDir());
        EXPECT_TRUE(folderContents(collection.photosDir).empty());
    }
}

// Earlier versions wrote the marker's names with Qt's JSON writer; a replace they left unfinished
// is finished all the same. (A marker that cannot be read would place the incoming files and keep
// the others, as after a merge.)
TEST_F(FileInstallTest, aMarkerWrittenByQtsJsonWriterIsFinished)
{
    // Accented letters, quotes, a backslash and a line separator are characters that JSON writers
    // may escape in different ways.
    const QString accented = QStringLiteral("\u00e9t\u00e9 \"1\" \\ \u2028.jpg");
    BackupCollection::writeFile(sources.filePath(accented), "summer");
    InstallSources sourcesWithAccent = brought();
    sourcesWithAccent.emplace_back(accented, sources.filePath(accented));
    const FileInstall install = stageFileInstall(collection.photosDir, sourcesWithAccent, true);
    const QString names = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(install.names)).toJson(QJsonDocument::Compact));
    runOn(collection.db, [names](data::Connection& connection) {
        data::inTransaction(connection, [&] {
            // Makes the table by hand instead of calling recordFileInstall, so the names are
            // stored just as Qt wrote them. The 1 inserted below marks a replace.
            connection.exec(QStringLiteral("CREATE TABLE file_install (replaces_folder INTEGER NOT NULL, file_names TEXT NOT NULL)"));
            data::Statement insert = connection.prepare(QStringLiteral("INSERT INTO file_install VALUES (1, ?)"));
            insert.bind(1, names).run();
        });
    });
    EXPECT_EQ(settle(), InstallState::settled);
    std::map<QString, QByteArray> expected = after(true);
    expected[accented] = "summer";
    EXPECT_EQ(folderContents(collection.photosDir), expected);
    EXPECT_FALSE(markerLeft());

    // And the other way: the marker written now reads with Qt's JSON reader as the same names.
    const QString written = runOn(collection.db, [install](data::Connection& connection) {
        // The settling above removed the marker, so this one is written afresh.
        data::inTransaction(connection, [&] { recordFileInstall(connection, install); });
        data::Statement select = connection.prepare(QStringLiteral("SELECT file_names FROM file_install"));
        return select.step() ? select.text(0) : QString();
    });
    // Compares the parsed names and not the text, because the two writers may escape the same name
    // differently.
    EXPECT_EQ(QJsonDocument::fromJson(written.toUtf8()).array().toVariantList(),
              QJsonArray::fromStringList(install.names).toVariantList());
}

TEST_F(FileInstallTest, settlingRefusesAConnectionThatGivesItsLockBackAtTheCommit)
{
    stageFileInstall(collection.photosDir, brought(), false);
    const auto staged = folderContents(collection.photosDir);
    const auto lockingMode = [&](const char* mode) {
        runOn(collection.db, [sql = QStringLiteral("PRAGMA locking_mode = ") + QLatin1String(mode)](
                                 data::Connection& connection) { connection.exec(sql); });
    };
    lockingMode("NORMAL");
    // In NORMAL mode SQLite gives up its lock when a transaction ends, so another program could
    // get in between reading the marker and moving files. The refusal has to come before any file
    // is touched.
    EXPECT_THROW(settle(), StateError);
    EXPECT_EQ(folderContents(collection.photosDir), staged);
    lockingMode("EXCLUSIVE");
    EXPECT_EQ(settle(), InstallState::settled);
    EXPECT_EQ(folderContents(collection.photosDir), before);
}

TEST_F(FileInstallTest, anInstallLeftWhileAnotherProgramHoldsTheCollectionIsLeftAlone)
{
    stageFileInstall(collection.photosDir, brought(), false);
    const auto staged = folderContents(collection.photosDir);
    // Closes the fixture's own connection, whose lock would otherwise stand in the way of the ones
    // opened below.
    collection.db.worker().close();
    auto starting = collection.open();
    const auto settleOn = [&](data::AppDatabase& db) {
        return await(db.run([photos = collection.photosDir](data::Connection& connection) {
            return settleInterruptedInstall(connection, photos);
        }));
    };
    {
        // Another copy of the program with the collection open holds its lock from its first read on.
        auto other = collection.open();
        await(other->run([](data::Connection& connection) { connection.prepare(QStringLiteral("SELECT 1 FROM trusts")).run(); }));
        // With the lock held elsewhere the marker cannot be judged, and the staged copies may
        // belong to an install the other program is still running. Removing them could ruin it, so
        // the state is pending and the folder stays as it is.
        EXPECT_EQ(settleOn(*starting), InstallState::pending);
        EXPECT_EQ(folderContents(collection.photosDir), staged);
    }
    // The other connection closed at the end of the block above, so the same call now gets the
    // lock and removes the copies.
    EXPECT_EQ(settleOn(*starting), InstallState::settled);
    EXPECT_EQ(folderContents(collection.photosDir), before);
}
