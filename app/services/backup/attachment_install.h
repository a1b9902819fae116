#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <vector>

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
// The name under which a copy is written that then replaces the waiting incoming file in one
// rename: ".name.incoming.part".
QString unfinishedIncomingFileFor(const QString& target);
// True for a name of that form, or of the unfinished copy that replaces one (".name.incoming.part").
bool isIncomingFileName(const QString& name);
// Whether a file can be installed under the bare name: the name with what an install adds to it
// (".", ".incoming" and ".part") is still one the file systems the program runs on take.
bool installTakesName(const QString& name);

// Renames the incoming file over the target (never deleting the target first), up to three tries
// with 50 and 100 ms between them, then copies it into place and removes it. A failure throws
// FileSystemError and keeps the incoming file.
void moveIncomingIntoPlace(const QString& incoming, const QString& target, const InstallMoves& moves);

// A file an install could not put in place, and why, in words that can end a sentence.
struct UnplacedFile {
    QString name;
    QString reason;
};

// Why the incoming file could not be moved over the target.
QString whyNotPlaced(const QString& target, const std::exception& failure);
// Says which file could not be put in place and why, and how many more could not either; empty
// when every file was placed.
QString unplacedFilesSentence(const std::vector<UnplacedFile>& unplaced);

} // namespace services
