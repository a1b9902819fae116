#pragma once

#include "app/util/cancel_token.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>

// Writes Qt's buffer and asks the system to put the file's content on the disk. False when
// either fails.
bool flushToDisk(QFileDevice& file);
// The same for a closed file at the path, opened for the purpose. False when it cannot be.
bool flushFileToDisk(const QString& path);

// The system's calls that flushFilesToDisk makes, which a test replaces with slow or counted ones.
struct DiskFlushCalls {
    std::function<bool(const QString& path)> file; // flushFileToDisk
    // Puts everything written on the file system the folder lies on to the disk; false where the
    // platform offers no such call to a user, or when it fails.
    std::function<bool(const QString& folder)> fileSystem;

    static DiskFlushCalls system();
};

// Puts the named files of the folder, then the folder's own entries (names added, renamed or
// removed), on the disk: files written unflushed in a batch are made durable together. A few
// files are flushed each on its own, and nothing else of the folder or of the file system is
// touched; many are flushed, where the platform allows, with everything else written on their
// file system in one pass, which costs far less than a flush of each. False when one of them is
// not there or cannot be put on the disk.
//
// Throws Cancelled once the token is requested, between one file's flush and the next or while
// the one pass runs: the system cannot stop that pass, so it goes on alone and nothing waits for
// it (seconds on a busy disk).
bool flushFilesToDisk(const QString& folder, const QStringList& names, const CancelToken& cancel = {},
                      const DiskFlushCalls& calls = DiskFlushCalls::system());
