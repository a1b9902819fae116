/*
 * Two deletions share one loop over a folder's plain files and differ in the test they pass it:
 * one goes by age, the other by the ending of the name. Files deleted before a failure stay
 * deleted.
 */
#include "app/services/backup/old_exports.h"

#include "app/services/backup/backup_format.h"
#include "app/util/file_system_error.h"
#include "app/util/system_reason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace services {

namespace {

// Deletes the plain files directly in the folder (no sub-folders, no links) that the test picks.
void deleteFilesIn(const QString& folder, const std::function<bool(const QFileInfo&)>& picked)
{
    const QFileInfo place(folder);
    // isDir() follows a link to its target, so without the link test the files of a linked folder
    // would be deleted.
    if (!place.isDir() || place.isSymLink())
        return;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System)) {
        if (!entry.isFile() || entry.isSymLink() || !picked(entry))
            continue;
        QFile file(entry.filePath());
        if (!file.remove())
            throw FileSystemError(withReason("An old export file could not be deleted", file.errorString()));
    }
}

} // namespace

void deleteOldFilesIn(const QString& folder, const std::optional<QDateTime>& cutOff)
{
    // The comparison is strict: a file modified exactly at the cut-off stays.
    deleteFilesIn(folder, [&](const QFileInfo& entry) { return !cutOff || entry.lastModified() < *cutOff; });
}

void deleteUnfinishedFilesIn(const QString& folder)
{
    deleteFilesIn(folder, [](const QFileInfo& entry) {
        return entry.fileName().endsWith(QLatin1String(backupFormat::workSuffix));
    });
}

} // namespace services
