/*
 * Checks the two halves of removing a staging folder: it is renamed aside at once and deleted
 * later by a worker, and a sweep deletes renamed folders that an earlier run left. The workers are
 * held back, so the test can look at the state in between.
 */
#include "app/services/backup/staging_folder.h"

#include "support/file_contents.h"
#include "support/held_worker_pool.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace services;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    file_contents::put(path, bytes);
}

} // namespace

// The copies a stopped program left aside are removed; one this program is removing now is left to
// its own removal, and folders of other names stay.
TEST(StagingFolder, theSweepRemovesCopiesLeftAsideAndLeavesTheOneUnderWay)
{
    TempDir dir;
    const QString staging = dir.path("restore-staging");
    const QString left = dir.path("restore-staging.removed-0a1b");
    put(left + "/a.jpg", "left by a stopped program");
    put(left + "/sub/b.jpg", "left by a stopped program");
    put(dir.path("safety-staging.removed-0a1b/c.jpg"), "another folder's");
    put(dir.path("restore-staging.unreadable-1/d.jpg"), "not moved aside for removal");
    put(staging + "/e.jpg", "being removed now");

    // Has to exist before the removal starts, or a worker could delete the folder before the
    // checks.
    HeldWorkerPool workers;
    removeFolderTreeSoon(staging);
    QStringList moved = file_contents::entriesOf(dir.path("")).filter(QStringLiteral("restore-staging.removed-"));
    moved.removeOne(QFileInfo(left).fileName());
    ASSERT_EQ(moved.size(), 1) << "the staging folder is moved aside at once";
    const QString underWay = dir.path(moved.front());

    // Succeeds although one folder remains, since that one has its own removal pending.
    EXPECT_TRUE(removeFoldersMovedAsideFrom(staging));
    QStringList expected{moved.front(), "restore-staging.unreadable-1", "safety-staging.removed-0a1b"};
    expected.sort();
    EXPECT_EQ(file_contents::entriesOf(dir.path("")), expected);
    workers.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(underWay); }, 20000));
    // Sweeping with nothing left to remove is a success too.
    EXPECT_TRUE(removeFoldersMovedAsideFrom(staging));
}
