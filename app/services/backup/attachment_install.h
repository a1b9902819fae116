#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace services {

// How an install moves its incoming file over the target and waits between tries (tests give
// their own).
struct InstallMoves {
    std::function<void(const QString& from, const QString& to)> rename;
    std::function<void(int milliseconds)> wait;
    static InstallMoves standard();
};

// The hidden name beside the target under which a complete incoming file waits: ".name.incoming".
QString incomingFileFor(const QString& target);

// Copies the source's content beside the target under its incoming name, through a temporary
// copy that is flushed and then renamed. Gives the incoming file. Throws FileSystemError.
QString stageIncomingFile(const QString& source, const QString& target, const InstallMoves& moves);
// Renames the incoming file over the target (never deleting the target first), up to three tries
// with 50 and 100 ms between them, then copies it into place and removes it. A failure throws
// FileSystemError and keeps the incoming file for the start-up sweep.
void moveIncomingIntoPlace(const QString& incoming, const QString& target, const InstallMoves& moves);

// Puts the source's content at the target. The content is first copied beside the target under a
// temporary name, flushed and renamed to its incoming name; then the incoming file is renamed over
// the target (never deleting it first), up to three tries with 50 and 100 ms between them; after
// three failed tries it is copied into place. Throws FileSystemError.
void installAttachmentFileNow(const QString& source, const QString& target,
                              const InstallMoves& moves = InstallMoves::standard());
// The same on a worker thread.
QCoro::Task<> installAttachmentFile(QString source, QString target);

// At start-up: an incoming file left in the folder by an interrupted install is moved into place
// when its target is missing or empty, otherwise removed; unfinished temporary copies are removed.
void recoverIncomingFiles(const QString& photosDir);

} // namespace services
