#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class FileLock;
class QLocalServer;
class QLocalSocket;

namespace platform {

// What a later start hands the running copy besides asking it to come to the front.
struct ComeForwardRequest {
    // The payload of the notification whose opening made the later start; empty for any other.
    QString payload;
    // The activation token the desktop gave the later start, for the window to take the focus
    // with; empty where it gave none.
    QString activationToken;
};

// The one copy of the program that runs a collection. While a RunningCopy lives, this process
// holds the system's lock on the file "running.lock" in the collection's data folder (FileLock:
// the lock of a copy that was killed or crashed is free again at once) and listens, open to this
// user only, on a local socket named after the folder, where a later start of the program on the
// same folder asks it to come to the front. The folder counts by its real path, links resolved,
// so the same folder reached another way is the same collection. The socket lives where any
// folder's name fits and no other user can reach: runningCopySocket gives it.
//
// The server listens again whenever it stops, as it does when a connection cannot be taken (the
// process out of open files): it would otherwise be gone for good, and every later start would
// wait in vain. A connection that sends no request within silentPatience is dropped.
class RunningCopy : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds silentPatience{3};
    // How soon the server tries again to listen after it could not.
    static constexpr std::chrono::seconds listenAgainAfter{1};

    // The hold on the folder, which must exist; none while another running copy holds it. Throws
    // UserError, its sentence naming the file, when something other than a plain file stands at
    // "running.lock" or the lock file cannot be opened or locked, and naming the folder when the
    // file is not there and cannot be made in it.
    static std::unique_ptr<RunningCopy> claim(const QString& folder);
    ~RunningCopy() override;
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

signals:
    // A later start on the same folder asked this copy to come to the front, handing on the
    // payload of the notification that made it and the desktop's activation token (each empty
    // where there is none); it is answered once the receivers have run.
    void comeForwardAsked(const QString& payload, const QString& activationToken);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RunningCopy(std::unique_ptr<FileLock> lock, const QString& socket);
    void listen();
    void answerLaterStarts();
    void readRequest(QLocalSocket* asking);

    std::unique_ptr<FileLock> lock_;
    QString socket_;
    QLocalServer* server_;
    QTimer listenAgain_;
    // Whether the server's last try to listen failed, so that a series of them is logged once.
    bool failing_ = false;
};

// What the running copy of a folder made of the request to come to the front.
enum class ComeForwardAnswer {
    cameForward, // it answered
    notReached,  // nothing listens for the folder (the copy may be starting or ending)
    silent,      // it took the request but did not answer before the deadline
};

// Asks the running copy that holds the folder to come to the front with the request, waiting on
// the calling thread until it answers or the deadline passes; first allows it to take the
// foreground, where the system asks for that.
ComeForwardAnswer askRunningCopyToComeForward(const QString& folder, QDeadlineTimer deadline,
                                              const ComeForwardRequest& request = {});

// The folder's real path, links resolved; the absolute path while it does not exist.
QString realFolderPath(const QString& folder);
// The local socket of the copy that runs the folder: a short name made from a hash of the
// folder's real path, at this system's place for it; empty when there is no such place.
QString runningCopySocket(const QString& folder);
// Where a local socket of this user's with the name lives. On Linux a path inside a folder that
// only the user may enter and whose path leaves room for the name within the system's limit:
// the user's runtime folder (XDG_RUNTIME_DIR), else a folder of the user's own in the temporary
// folder, made for it and checked to be the user's alone; empty when neither can be used. On
// Windows the name of a pipe. One definition per system.
QString userSocketAddress(const QString& name);

// Lets another process of this user bring its window to the foreground, on a system that allows
// that only to the process the user last worked in (Windows); nothing elsewhere.
void allowRunningCopyToTakeForeground();

} // namespace platform
