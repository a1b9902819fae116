#include "app/platform/running_copy.h"

#include "app/platform/native_log.h"
#include "app/util/file_lock.h"
#include "app/util/user_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include <optional>

namespace platform {

namespace {

const QString lockFileName = QStringLiteral("running.lock");
// A request is one line of JSON: the payload and the activation token. Anything longer than this
// is not a request of the program's: each comes from one argument or variable of a start, which
// the system keeps within 128 KiB, and JSON writes a character in six bytes at most.
constexpr qsizetype longestRequest = 2 * 6 * 128 * 1024 + 64;
const QString payloadKey = QStringLiteral("payload");
const QString tokenKey = QStringLiteral("activationToken");
// The running copy's whole answer.
const QByteArray cameForwardAnswer = QByteArrayLiteral("came forward\n");

QByteArray requestLine(const ComeForwardRequest& request)
{
    const QJsonObject object{{payloadKey, request.payload}, {tokenKey, request.activationToken}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ComeForwardRequest> requestFrom(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!object.value(payloadKey).isString() || !object.value(tokenKey).isString())
        return std::nullopt;
    return ComeForwardRequest{object.value(payloadKey).toString(), object.value(tokenKey).toString()};
}

} // namespace

QString realFolderPath(const QString& folder)
{
    const QFileInfo info(folder);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

QString runningCopySocket(const QString& folder)
{
    const QByteArray path = realFolderPath(folder).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24);
    return userSocketAddress(QStringLiteral("quelbrook-") + QString::fromLatin1(hash));
}

std::unique_ptr<RunningCopy> RunningCopy::claim(const QString& folder)
{
    const QString real = realFolderPath(folder);
    auto lock = std::make_unique<FileLock>(QDir(real).filePath(lockFileName));
    switch (lock->take()) {
    case FileLock::Outcome::taken:
        return std::unique_ptr<RunningCopy>(new RunningCopy(std::move(lock), runningCopySocket(real)));
    case FileLock::Outcome::heldElsewhere:
        return nullptr;
    case FileLock::Outcome::notAFile:
        throw UserError(QStringLiteral("Quelbrook cannot start because %1 is not a plain file. Remove it, then start "
                                       "Quelbrook again.")
                            .arg(QDir::toNativeSeparators(lock->path())));
    case FileLock::Outcome::failed:
        break;
    }
    // Without its lock no start could keep a second copy away from the collection. A file the
    // start cannot even see is not what refuses it: the folder is.
    if (!QFileInfo::exists(lock->path()))
        throw UserError(
            QStringLiteral("Quelbrook cannot start because it may not write in the folder %1. Give your user "
                           "account permission to read and write that folder, then start Quelbrook again.")
                .arg(QDir::toNativeSeparators(real)));
    throw UserError(QStringLiteral("Quelbrook cannot start because it may not open %1. Give your user account "
                                   "permission to read and write that file, then start Quelbrook again.")
                        .arg(QDir::toNativeSeparators(lock->path())));
}

RunningCopy::RunningCopy(std::unique_ptr<FileLock> lock, const QString& socket)
    : lock_(std::move(lock)), socket_(socket), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (socket_.isEmpty()) {
        writeDiagnosticLine(QStringLiteral("later starts cannot reach this copy: no private folder for its socket"));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &RunningCopy::answerLaterStarts);
    listenAgain_.setSingleShot(true);
    listenAgain_.setInterval(listenAgainAfter);
    connect(&listenAgain_, &QTimer::timeout, this, &RunningCopy::listen);
    // The server gives up the part that watches for connections as it stops.
    server_->installEventFilter(this);
    listen();
}

bool RunningCopy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == server_ && event->type() == QEvent::ChildRemoved && !server_->isListening()
        && !listenAgain_.isActive()) {
        writeDiagnosticLine(QStringLiteral("later starts could not reach this copy: ") + server_->errorString()
                            + QStringLiteral("; it listens again"));
        listenAgain_.start();
    }
    return QObject::eventFilter(watched, event);
}

void RunningCopy::listen()
{
    // A socket left by a copy that was killed, or by this one's server as it stopped; with the
    // lock held, nothing else listens there.
    QLocalServer::removeServer(socket_);
    if (server_->listen(socket_)) {
        failing_ = false;
        return;
    }
    if (!failing_)
        writeDiagnosticLine(QStringLiteral("later starts cannot reach this copy: ") + server_->errorString());
    failing_ = true;
    listenAgain_.start();
}

RunningCopy::~RunningCopy()
{
    // The socket goes before the lock, so that a copy that takes the lock next finds none.
    server_->removeEventFilter(this);
    server_->close();
}

void RunningCopy::answerLaterStarts()
{
    while (QLocalSocket* asking = server_->nextPendingConnection()) {
        connect(asking, &QLocalSocket::disconnected, asking, &QObject::deleteLater);
        // Held open without a word, it would keep one of the process's files for good.
        QTimer::singleShot(silentPatience, asking, &QLocalSocket::abort);
        connect(asking, &QLocalSocket::readyRead, this, [this, asking] { readRequest(asking); });
        readRequest(asking);
    }
}

void RunningCopy::readRequest(QLocalSocket* asking)
{
    if (!asking->canReadLine()) {
        // Not a request of the program's: it is not answered.
        if (asking->bytesAvailable() > longestRequest)
            asking->abort();
        return;
    }
    const std::optional<ComeForwardRequest> request = requestFrom(asking->readLine(longestRequest + 1));
    disconnect(asking, &QLocalSocket::readyRead, this, nullptr);
    if (!request) {
        asking->abort();
        return;
    }
    emit comeForwardAsked(request->payload, request->activationToken);
    asking->write(cameForwardAnswer);
    asking->disconnectFromServer();
}

ComeForwardAnswer askRunningCopyToComeForward(const QString& folder, QDeadlineTimer deadline,
                                              const ComeForwardRequest& request)
{
    allowRunningCopyToTakeForeground();
    QLocalSocket socket;
    socket.connectToServer(runningCopySocket(folder));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return ComeForwardAnswer::notReached;
    socket.write(requestLine(request));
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
