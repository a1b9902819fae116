#include "app/util/flush_to_disk.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

// One of each per platform.
bool syncHandle(int handle);
void startWriteBack(const QString& path);
bool syncFolderEntries(const QString& folder);
bool syncFileSystemOf(const QString& folder);
// True when there is something under each name in the folder (a link counts when what it names
// is there), looked up without opening it.
bool allNamesPresentIn(const QString& folder, const QStringList& names);

namespace {

// From this many files on, one flush of the whole file system takes their place. Each file's own
// flush commits the file system's journal once, which a busy disk makes cost milliseconds; the
// one flush of the file system also writes back what other programs have written, which costs
// tens of milliseconds, and at times hundreds. Measured on ext4 beside four compiler runs: 64
// files took 34-410 ms one by one and 5-41 ms in one flush; 128 files 0.5-0.8 s and 12-39 ms;
// 8,192 files 9-21 s and 0.25-0.56 s.
constexpr qsizetype filesForOneFlush = 64;

// How often a wait for a call that cannot be stopped looks at the token.
constexpr std::chrono::milliseconds cancelLook(20);

// The call's answer, made on a thread of its own; throws Cancelled, leaving the call to end
// alone, once the token is requested first.
bool answerUnlessCancelled(const std::function<bool()>& call, const CancelToken& cancel)
{
    cancel.throwIfRequested();
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    std::thread([call, answer] {
        try {
            answer->set_value(call());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    }).detach();
    while (answered.wait_for(cancelLook) != std::future_status::ready)
        cancel.throwIfRequested();
    return answered.get();
}

} // namespace

bool flushToDisk(QFileDevice& file)
{
    return file.flush() && syncHandle(file.handle());
}

bool flushFileToDisk(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && flushToDisk(file);
}

DiskFlushCalls DiskFlushCalls::system()
{
    return {flushFileToDisk, syncFileSystemOf};
}

bool flushFilesToDisk(const QString& folder, const QStringList& names, const CancelToken& cancel,
                      const DiskFlushCalls& calls)
{
    if (names.size() >= filesForOneFlush) {
        const auto flushFileSystem = calls.fileSystem;
        // The one pass opens none of the files, so it would not miss one that is gone: each is
        // looked up, which took 3 microseconds a file beside 0.17 ms for a file's own flush
        // (100,000 files on ext4).
        if (answerUnlessCancelled([flushFileSystem, folder] { return flushFileSystem(folder); }, cancel))
            return allNamesPresentIn(folder, names) && syncFolderEntries(folder);
    }
    const QDir dir(folder);
    // Every file's write-back is under way before the first flush waits: the flushes then wait
    // together instead of one after another.
    for (const QString& name : names)
        startWriteBack(dir.filePath(name));
    for (const QString& name : names) {
        cancel.throwIfRequested();
        if (!calls.file(dir.filePath(name)))
            return false;
    }
    return syncFolderEntries(folder);
}
