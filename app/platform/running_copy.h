#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>

class FileLock;
class QLocalServer;

namespace platform {

// The one copy of the program that runs a collection. While a RunningCopy lives, this process
// holds the system's lock on the file "running.lock" in the collection's data folder (FileLock:
// the lock of a copy that was killed or crashed is free again at once) and listens, open to this
// user only, on a local socket named after the folder, where a later start of the program on the
// same folder asks it to come to the front. The socket lives where any folder's name fits:
// runningCopySocket gives it.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    // The hold on the folder, which must exist; none while another running copy holds it. Throws
    // FileSystemError when the lock file cannot be made or locked for another reason.
    static std::unique_ptr<RunningCopy> claim(const QString& folder);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

signals:
    // A later start on the same folder asked this copy to come to the front; it is answered once
    // the receivers have run.
    void comeForwardAsked();

private:
    RunningCopy(std::unique_ptr<FileLock> lock, const QString& socket);
    void answerLaterStarts();

    std::unique_ptr<FileLock> lock_;
    QLocalServer* server_;
};

// What the running copy of a folder made of the request to come to the front.
enum class ComeForwardAnswer {
    cameForward, // it answered
    notReached,  // nothing listens for the folder (the copy may be starting or ending)
    silent,      // it took the request but did not answer before the deadline
};

// Asks the running copy that holds the folder to come to the front, waiting on the calling thread
// until it answers or the deadline passes; first allows it to take the foreground, where the
// system asks for that.
ComeForwardAnswer askRunningCopyToComeForward(const QString& folder, QDeadlineTimer deadline);

// The local socket of the copy that runs the folder: a name made from a hash of the folder's
// path, so that it is short whatever the folder, at this system's place for it.
QString runningCopySocket(const QString& folder);
// Where a local socket of this user's with the name lives: on Linux a path in the user's own
// runtime folder (XDG_RUNTIME_DIR, which only the user may enter), on Windows the name of a pipe.
// One definition per system.
QString userSocketAddress(const QString& name);

// Lets another process of this user bring its window to the foreground, on a system that allows
// that only to the process the user last worked in (Windows); nothing elsewhere.
void allowRunningCopyToTakeForeground();

} // namespace platform
