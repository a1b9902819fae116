#pragma once

#include "app/data/app_database.h"
#include "app/util/user_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The files of photos and documents live in one folder, the attachment folder ("photos" in the
// data folder); their rows hold only the bare file name: the row's id and the extension. Every
// stored name passes safeStoredFileName before it is joined to the folder, and every joined path
// is checked to resolve inside the folder before it is read, copied or deleted.
namespace data {

// A document that may not be stored or opened, with the sentence shown to the user.
class DocumentStoreException : public UserError {
public:
    using UserError::UserError;
};

inline const QString kCannotStoreSentence =
    QStringLiteral("That kind of file cannot be stored. Choose a document or picture, not a program.");
inline const QString kNotOpenedSentence =
    QStringLiteral("This file is not opened automatically, and programs are never opened.");
inline const QString kTooLargeToBackUpSentence =
    QStringLiteral("That file is too large to keep. A document must be smaller than 1 GB so that backups can hold it.");

// The largest stored file: a backup carries each one as a single SQLite value, which holds at
// most a billion bytes together with the rest of its row.
inline constexpr qint64 kLargestStoredFileBytes = 999'999'000;

// Lower case with the dot, in this order.
const QStringList& refusedProgramExtensions(); // 12: ".exe" … ".apk"
const QStringList& storableExtensions();       // 17: ".jpg" … ".csv"
const QStringList& pictureExtensions();        // the first ten storable ones
// The extension lower-cased, with a dot in front when it has none.
QString dottedExtension(const QString& extension);
// Not a refused program extension and one of the storable extensions (dotted, lower case).
bool isStorableExtension(const QString& dottedLowerExtension);

// The bare, safe file name inside name, or none: trimmed, back-slashes read as slashes, empty
// segments dropped, the last segment trimmed again; none when nothing is left, when a segment is
// "." or "..", or when the last segment begins with a dot, holds "..", or holds any of
// : * ? " < > |. The safe name of a safe name is that name.
std::optional<QString> safeStoredFileName(const QString& name);

// The path of a stored file in the folder: the folder joined with the safe name, as long as that
// path resolves inside the folder (a link that leads out of it does not). Otherwise a name the
// system never creates (".invalid-" and a hash of the record id), so an unsafe name always
// resolves to a file that does not exist. The id never enters a path.
QString attachmentFileFor(const QString& folder, const QString& storedName, const QString& recordId);
// The path lies directly in the folder, following links of both that exist.
bool isInsideAttachmentFolder(const QString& folder, const QString& path);

// Writes the bytes as a new private file (0600) in the attachment folder, created privately
// when missing, flushed to disk and renamed into place. Throws FileSystemError naming the file, and
// ArgumentError for a name that is not a plain file name.
void writeAttachmentFile(const QString& folder, const QString& fileName, const QByteArray& bytes);
// Copies the file at source into the attachment folder the same way, in chunks, never holding it
// whole in memory.
void copyAttachmentFile(const QString& folder, const QString& fileName, const QString& source);
// Removes the file when it exists and lies inside the folder; other files are left alone.
void removeAttachmentFile(const QString& folder, const QString& path);

// Rewrites every stored name of photos and documents that is a path to its bare safe name, in
// one transaction; names without a safe form are left alone. Gives the number of rows rewritten.
int repairStoredAttachmentPathsOn(Connection& connection);
QCoro::Task<int> repairStoredAttachmentPaths(SharedDatabase database);

} // namespace data
