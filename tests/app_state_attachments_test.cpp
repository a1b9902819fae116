/*
 * Checks what a start of the application does with the files attached to items: it opens the
 * stores, repairs stored paths and purges what belongs to deleted items. The fixture's key-value
 * store, scheduler and data folder are shared by the states a test makes, so a second state stands
 * for the program's next start on the same collection. Rows are written with plain SQL, which lets
 * a test leave the very condition that the next start has to put right.
 */
#include "app/app_state.h"

#include "app/data/document_repository.h"
#include "app/data/photo_repository.h"
#include "app/data/statement.h"
#include "app/services/item_actions.h"
#include "app/services/trust_store.h"
#include "app/util/errors.h"
#include "support/collection_fixture.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AppStateAttachmentsTest : public ::testing::Test {
protected:
    // Returns once init has ended; the purge that init sets off may still be running.
    std::unique_ptr<AppState> started()
    {
        auto state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
        await(state->init());
        return state;
    }

    void exec(AppState& state, const QString& sql)
    {
        runOn(*state.db(), [sql](data::Connection& connection) { connection.exec(sql); });
    }

    // Joins the file name and the deleted mark, so one comparison covers both: "p-live.jpg/0" is a
    // photo that is not deleted. The row has to exist, as the result of the step is not looked at.
    QString fileNameOf(AppState& state, const QString& id)
    {
        return runOn(*state.db(), [id](data::Connection& connection) {
            data::Statement select = connection.prepare(QStringLiteral("SELECT file_name || '/' || deleted FROM photos WHERE id = ?"));
            select.bind(1, id);
            select.step();
            return select.text(0);
        });
    }

    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    DataHome home;
};

} // namespace

TEST_F(AppStateAttachmentsTest, beforeTheDatabaseIsOpen_theServiceAccessorsFail)
{
    // Without init no database is open, which the photo store shows as null and the services as an
    // exception.
    AppState state(AppState::Options{store, scheduler->clock(), scheduler, 1000});
    EXPECT_EQ(state.photos(), nullptr);
    EXPECT_THROW(state.actions(), StateError);
    EXPECT_THROW(state.trusts(), StateError);
}

TEST_F(AppStateAttachmentsTest, init_makesBothStoresOverThePhotosFolder)
{
    auto state = started();
    ASSERT_NE(state->photos(), nullptr);
    ASSERT_NE(state->documents(), nullptr);
    // Photos and documents keep their files in one and the same folder.
    EXPECT_EQ(state->photos()->folder(), state->photosDir());
    EXPECT_EQ(state->documents()->folder(), state->photosDir());
    EXPECT_EQ(QDir(state->photosDir()).dirName(), QStringLiteral("photos"));
    EXPECT_NO_THROW(state->actions());
    EXPECT_TRUE(await(state->trusts().getAll()).empty());
}

TEST_F(AppStateAttachmentsTest, init_repairsStoredPathsAndPurgesTheAttachmentsOfDeletedItems)
{
    QString folder;
    {
        auto first = started();
        folder = first->photosDir();
        QDir().mkpath(folder);
        for (const char* name : {"p-live.jpg", "p-dead.jpg"}) {
            QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // One firearm is live and the other deleted, while both photos below are still marked
        // live: the purge has to go by the item's mark.
        exec(*first, QStringLiteral(
                         "INSERT INTO firearms (id, created_at, updated_at, deleted, make, model) VALUES "
                         "('live', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 0, 'A', 'B'), "
                         "('dead', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 1, 'A', 'B')"));
        // The first photo is stored under a full Windows path, which the next start has to cut
        // down to "p-live.jpg"; the second already has its bare name.
        exec(*first, QStringLiteral(
                         "INSERT INTO photos (id, created_at, updated_at, deleted, item_type, item_id, file_name, is_cover) VALUES "
                         "('p-live', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 0, 'firearm', 'live', 'C:\\old\\photos\\p-live.jpg', 1), "
                         "('p-dead', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 0, 'firearm', 'dead', 'p-dead.jpg', 1)"));
    }

    auto state = started();
    // Checked without waiting, so the repair has to be done by the time init ends.
    EXPECT_EQ(fileNameOf(*state, QStringLiteral("p-live")), QStringLiteral("p-live.jpg/0"));
    // The purge runs without being awaited: let it finish. It marks the row, then deletes the file
    // once its next turn comes on this thread, so the file going is the end of its work.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("p-dead.jpg"))); }));
    // Only the mark is compared; what the purge does with the stored name is left open.
    EXPECT_TRUE(fileNameOf(*state, QStringLiteral("p-dead")).endsWith(QStringLiteral("/1")));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("p-live.jpg"))));
}

TEST_F(AppStateAttachmentsTest, aStateDestroyedWhileItsPurgeRuns_letsTheNextStartOpenTheFile)
{
    {
        auto first = started();
        exec(*first, QStringLiteral(
                         "INSERT INTO firearms (id, created_at, updated_at, deleted, make, model) VALUES "
                         "('dead', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 1, 'A', 'B')"));
        // Twenty live photos of a deleted firearm give the purge a run of work to be interrupted
        // in. None has a file on disk.
        for (int i = 0; i < 20; ++i)
            exec(*first, QStringLiteral("INSERT INTO photos (id, created_at, updated_at, deleted, item_type, item_id, file_name) "
                                        "VALUES ('p%1', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', 0, "
                                        "'firearm', 'dead', 'p%1.jpg')").arg(i));
    }
    // The returned state is a temporary, so it is destroyed at the end of this statement, straight
    // after its init.
    started(); // its purge is still under way when it goes

    auto next = started();
    // The store holds no PIN, so a start that went through asks for one to be set.
    EXPECT_EQ(next->status(), AppStatus::needsPinSetup);
    ASSERT_NE(next->db(), nullptr);
}
