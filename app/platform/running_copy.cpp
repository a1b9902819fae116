#include "app/platform/running_copy.h"

#include "app/platform/native_log.h"
#include "app/util/file_system_error.h"
#include "app/util/file_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {

const QString lockFileName = QStringLiteral("running.lock");
// The running copy's whole answer; a request carries nothing, so nothing is read from the socket.
const QByteArray cameForwardAnswer = QByteArrayLiteral("came forward\n");

} // namespace

QString runningCopySocket(const QString& folder)
{
    const QByteArray path = QDir(folder).absolutePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32);
    return userSocketAddress(QStringLiteral("quelbrook-") + QString::fromLatin1(hash));
}

std::unique_ptr<RunningCopy> RunningCopy::claim(const QString& folder)
{
    auto lock = std::make_unique<FileLock>(QDir(folder).filePath(lockFileName));
    switch (lock->take()) {
    case FileLock::Outcome::taken:
        return std::unique_ptr<RunningCopy>(new RunningCopy(std::move(lock), runningCopySocket(folder)));
    case FileLock::Outcome::heldElsewhere:
        return nullptr;
    case FileLock::Outcome::failed:
        break;
    }
    throw FileSystemError("The lock file of the collection could not be made.");
}

RunningCopy::RunningCopy(std::unique_ptr<FileLock> lock, const QString& socket)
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
    socket.connectToServer(runningCopySocket(folder));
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
