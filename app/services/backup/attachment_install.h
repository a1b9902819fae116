#pragma once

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
// True for a name of that form (and for the ".incoming.part" copies older versions left).
bool isIncomingFileName(const QString& name);

// Renames the incoming file over the target (never deleting the target first), up to three tries
// with 50 and 100 ms between them, then copies it into place and removes it. A failure throws
// FileSystemError and keeps the incoming file.
void moveIncomingIntoPlace(const QString& incoming, const QString& target, const InstallMoves& moves);

} // namespace services
