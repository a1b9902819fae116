#include "app/platform/running_copy.h"

#include "app/platform/native_log.h"
#include "app/util/file_system_error.h"
#include "app/util/lock_file.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace platform {

namespace {

const QString lockFileName = QStringLiteral("running.lock");
const QString socketName = QStringLiteral("running.socket");
// The running copy's whole answer; a request carries nothing, so nothing is read from the socket.
const QByteArray cameForwardAnswer = QByteArrayLiteral("came forward\n");

QString socketPath(const QString& folder)
{
    return QDir(folder).filePath(socketName);
}

} // namespace

std::unique_ptr<RunningCopy> RunningCopy::claim(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileName));
    if (takeLockFile(*lock))
        return std::unique_ptr<RunningCopy>(new RunningCopy(std::move(lock), socketPath(folder)));
    if (lock->error() == QLockFile::LockFailedError)
        return nullptr;
    throw FileSystemError("The lock file of the collection could not be made.");
}

RunningCopy::RunningCopy(std::unique_ptr<QLockFile> lock, const QString& socket)
    : lock_(std::move(lock)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that was killed; with the lock held, nothing else listens there.
    QLocalServer::removeServer(socket);
    if (!server_->listen(socket)) {
        writeDiagnosticLine(QStringLiteral("later starts cannot reach this copy: ") + server_->errorString());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &RunningCopy::answerLaterStarts);
}

RunningCopy::~RunningCopy()
{
    // The socket goes before the lock, so that a copy that takes the lock next finds none.
    server_->close();
}

void RunningCopy::answerLaterStarts()
{
    while (QLocalSocket* asking = server_->nextPendingConnection()) {
        connect(asking, &QLocalSocket::disconnected, asking, &QObject::deleteLater);
        emit comeForwardAsked();
        asking->write(cameForwardAnswer);
        asking->disconnectFromServer();
    }
}

ComeForwardAnswer askRunningCopyToComeForward(const QString& folder, QDeadlineTimer deadline)
{
    allowRunningCopyToTakeForeground();
    QLocalSocket socket;
    socket.connectToServer(socketPath(folder));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return ComeForwardAnswer::notReached;
    QByteArray heard;
    while (heard.size() < cameForwardAnswer.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
        heard += socket.readAll();
    if (heard == cameForwardAnswer)
        return ComeForwardAnswer::cameForward;
    // Closed without an answer before the deadline: that copy is ending.
    return deadline.hasExpired() ? ComeForwardAnswer::silent : ComeForwardAnswer::notReached;
}

} // namespace platform

#include "moc_running_copy.cpp"
