#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>

// A lock on a file that the system keeps for the process that took it: taken at once or not at
// all, and let go when its holder lets go of it or ends in any way, killed included. No lock
// outlives its holder, so none is judged by the process number it might name and the file is
// never removed to take a lock over: a copy that is making the file or holding the lock cannot
// lose it to another. The file is made open to this user only and stays when the lock goes.
class FileLock {
public:
    enum class Outcome {
        taken,
        heldElsewhere, // another holder, in this process or another, has it
        notAFile,      // something other than a plain file stands at the path (a link, a folder, a pipe)
        failed,        // the file cannot be made, opened or locked: the system's reason is then the
                       // thread's last (lastSystemReason)
    };

    explicit FileLock(QString path) : path_(std::move(path)) {}
    // Lets go of the lock.
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const QString& path() const { return path_; }
    // Takes the lock without waiting, making the file when it is missing. Taking a lock this
    // object holds already is taken at once. Whatever stands at the path that is not a plain file
    // is neither followed nor opened for the lock.
    Outcome take();
    void release();
    bool held() const { return handle_ != noHandle; }

private:
    static constexpr qintptr noHandle = -1;

    QString path_;
    qintptr handle_ = noHandle;
};
