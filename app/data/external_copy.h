#pragma once

#include "app/util/clock.h"

#include <QCoroTask>
#include <QString>

// Opening a stored document with another program goes through a copy in a private temporary
// folder, so the other program never sees the attachment folder.
namespace data {

// The temporary copy of a stored file.
struct ExternalCopy {
    QString file;
};

// The prefix of every temporary folder that holds such a copy.
inline const QString kExternalCopyPrefix = QStringLiteral("qb-open-");

// Copies the file into a new folder "qb-open-…" of the temporary folder (0700) under the name
// "document" and the extension (0600, never executable). Only storable, non-program extensions
// are copied; any other throws DocumentStoreException with kNotOpenedSentence and creates
// nothing. A failure to create the folder or to copy throws FileSystemError.
QCoro::Task<ExternalCopy> copyForExternalOpen(QString file, QString extension);

// Removes the copy and its folder; never fails. On Linux the opener returns before the other
// program has read the file, so callers there leave the copy to sweepExternalCopies.
QCoro::Task<> deleteExternalCopy(ExternalCopy copy);

// Removes the copy folders in the temporary folder that are older than maxAgeSeconds (an hour
// unless told otherwise); run at start-up and at exit. Gives the number of folders removed.
int sweepExternalCopies(const Clock& clock = systemClock(), qint64 maxAgeSeconds = 3600,
                        const QString& temporaryFolder = {});

} // namespace data
