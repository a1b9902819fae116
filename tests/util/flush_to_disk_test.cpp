#include "app/util/flush_to_disk.h"

#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/stat.h>

namespace {

// Enough files that they are flushed in one pass of their file system.
QStringList manyFilesIn(const TempDir& dir)
{
    QStringList names;
    for (int n = 0; n < 200; ++n) {
        names.append(QStringLiteral("f%1").arg(n));
        file_contents::put(dir.path(names.back()), "x");
    }
    return names;
}

} // namespace

// A pipe in the folder stands for a file nothing can flush: the system refuses to sync one. Naming
// it shows that a named file is flushed itself; leaving it unnamed shows that the rest of the
// folder is left alone.
TEST(FlushFilesToDisk, flushesTheNamedFilesAndTheFolderOnly)
{
    TempDir dir;
    file_contents::put(dir.path("a.jpg"), "a");
    file_contents::put(dir.path("b.jpg"), "b");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("pipe")).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString folder;
        QStringList names;
        bool flushed;
    };
    const Case cases[] = {
        {"the named files", dir.path(""), {"a.jpg", "b.jpg"}, true},
        {"no file: the folder's entries alone", dir.path(""), {}, true},
        {"another file of the folder that cannot be flushed is not touched", dir.path(""), {"a.jpg"}, true},
        {"a named file that cannot be flushed", dir.path(""), {"a.jpg", "pipe"}, false},
        {"a named file that is not there", dir.path(""), {"a.jpg", "gone.jpg"}, false},
        {"a folder that is not there", dir.path("gone"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flushFilesToDisk(c.folder, c.names), c.flushed);
    }
}

// Many files are put on the disk with one flush of their file system, which does not open them one
// by one: a pipe among them, which a flush of its own refuses, does not fail it.
TEST(FlushFilesToDisk, flushesManyFilesWithTheirFileSystemInOnePass)
{
    TempDir dir;
    QStringList names = manyFilesIn(dir);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("pipe")).constData(), 0600), 0);
    names.append(QStringLiteral("pipe"));
    EXPECT_TRUE(flushFilesToDisk(dir.path(""), names));
    EXPECT_FALSE(flushFilesToDisk(dir.path("gone"), names)) << "a folder that is not there";
}

// The one pass opens none of the files: a named one that is gone is still noticed, as it is when
// each file is flushed on its own.
TEST(FlushFilesToDisk, aNamedFileThatIsGoneFailsTheOnePassToo)
{
    TempDir dir;
    QStringList names = manyFilesIn(dir);
    names.insert(100, QStringLiteral("gone.jpg"));
    EXPECT_FALSE(flushFilesToDisk(dir.path(""), names));
    file_contents::put(dir.path("gone.jpg"), "back");
    EXPECT_TRUE(flushFilesToDisk(dir.path(""), names));
}

// The one pass cannot be stopped: a cancel asked for while it runs is answered without waiting for
// it, and the pass ends alone.
TEST(FlushFilesToDisk, aCancelDuringTheOnePassIsAnsweredWithoutWaitingForIt)
{
    TempDir dir;
    const QStringList names = manyFilesIn(dir);
    const CancelToken cancel;
    struct Pass {
        QSemaphore released;
        std::atomic<bool> ended = false;
    };
    const auto pass = std::make_shared<Pass>();
    DiskFlushCalls calls = DiskFlushCalls::system();
    calls.fileSystem = [cancel, pass](const QString&) {
        cancel.request();
        // Held until the test lets it go; a wait that never ends would hang the test instead of
        // failing it.
        pass->released.tryAcquire(1, 20000);
        pass->ended = true;
        return true;
    };
    EXPECT_THROW(flushFilesToDisk(dir.path(""), names, cancel, calls), Cancelled);
    EXPECT_FALSE(pass->ended) << "the flush waited for the pass";
    pass->released.release();
}

// Each file flushed on its own is a step between which a cancel is heard.
TEST(FlushFilesToDisk, aCancelIsHeardBetweenOneFilesFlushAndTheNext)
{
    TempDir dir;
    QStringList names;
    for (int n = 0; n < 10; ++n) {
        names.append(QStringLiteral("f%1").arg(n));
        file_contents::put(dir.path(names.back()), "x");
    }
    const CancelToken cancel;
    int flushed = 0;
    DiskFlushCalls calls = DiskFlushCalls::system();
    calls.file = [&](const QString& path) {
        if (++flushed == 3)
            cancel.request();
        return flushFileToDisk(path);
    };
    EXPECT_THROW(flushFilesToDisk(dir.path(""), names, cancel, calls), Cancelled);
    EXPECT_EQ(flushed, 3);
}
