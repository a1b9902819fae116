#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace services {

// Deletes the plain files directly in the folder (no sub-folders, no links) last modified
// before the cut-off; every one when the cut-off is none. Nothing when the folder is missing.
// Throws FileSystemError at the first file it cannot delete.
void deleteOldFilesIn(const QString& folder, const std::optional<QDateTime>& cutOff);
// Deletes the plain files directly in the folder whose name ends in ".part": files a backup or
// safety copy was being written to when it was interrupted. Throws like deleteOldFilesIn.
void deleteUnfinishedFilesIn(const QString& folder);

} // namespace services
