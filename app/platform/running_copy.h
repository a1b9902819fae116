#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace platform {

// The one copy of the program that runs a collection. While a RunningCopy lives, this process
// holds the lock file "running.lock" in the collection's data folder and listens on the local
// socket "running.socket" beside it (on Windows the named pipe of that path), open to this user
// only, where a later start of the program on the same folder asks it to come to the front. The
// lock of a copy that ended without letting it go (killed, crashed) is taken over.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    // The hold on the folder, which must exist; none while another running copy holds it. Throws
    // FileSystemError when the lock file cannot be made for another reason.
    static std::unique_ptr<RunningCopy> claim(const QString& folder);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

signals:
    // A later start on the same folder asked this copy to come to the front; it is answered once
    // the receivers have run.
    void comeForwardAsked();

private:
    RunningCopy(std::unique_ptr<QLockFile> lock, const QString& socket);
    void answerLaterStarts();

    std::unique_ptr<QLockFile> lock_;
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

// Lets another process of this user bring its window to the foreground, on a system that allows
// that only to the process the user last worked in (Windows); nothing elsewhere.
void allowRunningCopyToTakeForeground();

} // namespace platform
