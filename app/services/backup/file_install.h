#pragma once

#include "app/services/backup/attachment_install.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace data {
class AppDatabase;
class Connection;
}

namespace services {

// Rows and attachment files change as one unit.
//
// A replace, a merge and a repair bring files into the photos folder together with rows that
// name them. Each does it as one install in four steps:
//
// 1. Stage: every incoming file is copied complete beside its place under its incoming name
//    (".name.incoming"); the live files are not touched. One flush then puts all the staged
//    copies on the disk, before anything is committed.
// 2. Commit: the caller's transaction writes the rows and, in the same transaction, a marker
//    naming the install: its file names and whether the folder keeps only those files
//    afterwards (a replace). Rows and marker commit together or not at all.
// 3. Finish: each incoming file is renamed over its place; for a replace every other file of
//    the folder is removed; one flush puts the renames on the disk; then the marker is dropped.
// 4. Settle, at start-up before anything else uses the folder, and before the next install: a
//    marker found means its rows were committed, so the install is finished as in step 3 (each
//    step of it can run again); incoming files without a marker belong to an install whose rows
//    never committed and are removed.
//
// So after a failure or a kill at any moment the rows and the files are both as before (no
// marker: only incoming files were added, and they go) or both as the restore brings them (a
// marker: the rows are in, and the files follow). Up to the commit a failure removes the staged
// copies itself. After it, a file that cannot be placed keeps its incoming copy and the marker,
// and the next start, or the next install, tries it again. Settling takes the collection's
// exclusive lock first, so a second copy of the program starting meanwhile leaves another's
// install alone.
//
// A file that still cannot be placed (a folder stands where it must go, say) never blocks a later
// install: a merge or a repair takes it into its own install, so it keeps waiting under the new
// marker; a replace supersedes it, as its rows are replaced too. Either way its incoming copy is
// never removed before the new rows commit: a new copy of the same name replaces it whole, in one
// rename, and a failure before the commit removes only copies no committed install names.
//
// The marker is the table file_install, which exists only while an install is committed and
// not yet finished; it is not one of the collection's tables and no backup holds it.

// Makes the photos folder, privately, where it is missing. Throws FileSystemError, with the
// system's reason, when it cannot be made.
void ensureAttachmentFolder(const QString& photosDir);

// One install: the bare names of the files it brings into the photos folder.
struct FileInstall {
    QString photosDir;
    QStringList names;
    bool replacesFolder = false; // afterwards the folder holds these files and no other
    // The names whose incoming copies a committed earlier install still names: they are never
    // removed as this install's own staged copies.
    QStringList earlierWaiting;
};

// The files to bring: bare name and the path of the content installed under it.
using InstallSources = std::vector<std::pair<QString, QString>>;

// Step 1, on a worker thread, after the files of an earlier install that still wait (see
// settleBeforeInstall): a merge or a repair (replacesFolder false) takes them into this install,
// a replace supersedes them. A name given twice is staged once. Throws FileSystemError after
// removing whatever it staged. fileStaged, when given, is called for each source once it is staged (a repeat
// once it is passed over).
FileInstall stageFileInstall(const QString& photosDir, const InstallSources& sources, bool replacesFolder,
                             const QStringList& earlierWaiting = {}, const std::function<void()>& fileStaged = {});
// Removes the staged copies of an install whose rows were not committed.
void discardFileInstall(const FileInstall& install);
// Step 2: records the install inside the caller's transaction, in place of an earlier marker.
void recordFileInstall(data::Connection& connection, const FileInstall& install);
// Step 3, on the database worker once the rows are committed. Gives the files that could not be
// placed; their incoming copies and the marker then stay for the next start or install. Never
// throws: a failure here is recorded in the diagnostic log and settled later.
std::vector<UnplacedFile> finishFileInstall(data::Connection& connection, const FileInstall& install,
                                            const InstallMoves& moves = InstallMoves::standard());

enum class InstallState {
    settled, // nothing was left, or what was left is finished or removed
    waiting, // files of a committed install still cannot be placed; they and the marker stay
    pending, // another program holds the collection; nothing was touched
};
// Step 4, on the database worker.
InstallState settleInterruptedInstall(data::Connection& connection, const QString& photosDir,
                                      const InstallMoves& moves = InstallMoves::standard());
// Step 4 before a new install. Gives the names of the files that still wait (empty when none
// do), for stageFileInstall; fails with a BackupException while another program holds the
// collection.
QFuture<QStringList> settleBeforeInstall(data::AppDatabase& database, const QString& photosDir);

} // namespace services
