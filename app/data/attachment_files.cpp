/*
 * Keeps attachment files inside one folder and the names stored for them bare. A stored name is
 * first reduced by safeStoredFileName, and the path made from it is then tested by
 * isInsideAttachmentFolder, which follows a link at that path. Writing and copying share one
 * helper that creates the folder and applies the path test, and removal applies the same test. The
 * repair at the end runs the name rule over the rows of photos and documents and saves the names
 * that come out different.
 */
#include "app/data/attachment_files.h"

#include "app/data/statement.h"
#include "app/data/transaction.h"
#include "app/platform/private_files.h"
#include "app/util/errors.h"
#include "app/util/file_system_error.h"
#include "app/util/stream_copy.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>
#include <vector>

namespace data {

namespace {

// Characters the file systems refuse in a name; a name holding one is not stored.
const QString kRefusedCharacters = QStringLiteral(":*?\"<>|");

// Works on the text of the path: it is made absolute and "." and ".." are resolved, but links are
// not followed. Two spellings of one folder can then be compared as strings.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// A row's id and the safe name it is to get.
struct Rename {
    QString id;
    QString name;
};

// The query must give the id first and the stored name second. Rows whose name is already safe, or
// has no safe form, are left out, and the read is over before the updates start.
std::vector<Rename> renamesOf(Connection& connection, const QString& sql)
{
    std::vector<Rename> renames;
    Statement select = connection.prepare(sql);
    while (select.step()) {
        const QString stored = select.text(1);
        const std::optional<QString> safe = safeStoredFileName(stored);
        if (safe && *safe != stored)
            renames.push_back({select.text(0), *safe});
    }
    return renames;
}

// The statement takes the new name as its first parameter and the id as its second. The caller
// supplies the transaction.
void applyRenames(Connection& connection, const QString& sql, const std::vector<Rename>& renames)
{
    for (const Rename& rename : renames) {
        Statement update = connection.prepare(sql);
        update.bind(1, rename.name).bind(2, rename.id);
        update.run();
    }
}

} // namespace

const QStringList& refusedProgramExtensions()
{
    static const QStringList list{".exe", ".bat", ".cmd", ".com", ".msi", ".scr",
                                  ".ps1", ".js",  ".vbs", ".dll", ".jar", ".apk"};
    return list;
}

const QStringList& storableExtensions()
{
    static const QStringList list{".jpg",  ".jpeg", ".png", ".webp", ".gif", ".bmp", ".tif", ".tiff", ".heic",
                                  ".heif", ".pdf",  ".doc", ".docx", ".txt", ".rtf", ".odt", ".csv"};
    return list;
}

const QStringList& pictureExtensions()
{
    // Relies on the order of the storable list: its first ten entries, ".jpg" to ".heif", are the
    // pictures. A new extension put among them shifts what counts as a picture.
    static const QStringList list = storableExtensions().mid(0, 10);
    return list;
}

// "PDF" gives ".pdf" and ".JPG" gives ".jpg". Empty text gives ".", which is in neither list and
// so is not storable.
QString dottedExtension(const QString& extension)
{
    QString dotted = extension.toLower();
    if (!dotted.startsWith(u'.'))
        dotted.prepend(u'.');
    return dotted;
}

bool isStorableExtension(const QString& dottedLowerExtension)
{
    // The refused list wins: an extension added to both lists by mistake would still be turned
    // away.
    return !refusedProgramExtensions().contains(dottedLowerExtension)
        && storableExtensions().contains(dottedLowerExtension);
}

// "pics\a.jpg" and "/pics//a.jpg" both give "a.jpg", while "pics/../a.jpg" gives none, because a
// ".." in any segment refuses the whole name.
std::optional<QString> safeStoredFileName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString slashed = trimmed;
    slashed.replace(u'\\', u'/');
    const QStringList segments = slashed.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return std::nullopt;
    for (const QString& segment : segments) {
        const QString name = segment.trimmed();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return std::nullopt;
    }
    // Trimmed like the whole text, so that the safe name of a safe name is that name.
    const QString last = segments.last().trimmed();
    // Refusing a leading dot also keeps the ".invalid-" names made by attachmentFileFor from ever
    // being accepted as stored names.
    if (last.isEmpty() || last.startsWith(u'.') || last.contains(QLatin1String("..")))
        return std::nullopt;
    // Only the last segment is tested, so "C:\pics\a.jpg" still gives "a.jpg" despite the colon in
    // its drive.
    for (const QChar c : kRefusedCharacters) {
        if (last.contains(c))
            return std::nullopt;
    }
    return last;
}

bool isInsideAttachmentFolder(const QString& folder, const QString& path)
{
    const QString folderPath = cleanAbsolute(folder);
    const QFileInfo file(cleanAbsolute(path));
    // Compares the parent folder as text, so a file in a subfolder, or a path that climbs out with
    // "..", fails here before the disk is asked.
    if (file.path() != folderPath)
        return false;
    if (!file.exists())
        return true; // nothing there to follow; a dangling link reads nothing
    // A name in the folder that is no link is the folder's own file, wherever the folder's path
    // leads: only a link is followed, so that a list of thousands of pictures asks the file system
    // once per file, not once per folder of its path.
    if (!file.isSymLink())
        return true;
    // Both sides are resolved, so a link passes only if its target lies directly in the real
    // folder. An empty canonical path means that the folder could not be resolved, and the answer
    // is no.
    const QString canonicalFolder = QFileInfo(folderPath).canonicalFilePath();
    return !canonicalFolder.isEmpty() && QFileInfo(file.canonicalFilePath()).path() == canonicalFolder;
}

QString attachmentFileFor(const QString& folder, const QString& storedName, const QString& recordId)
{
    const QDir dir(folder);
    if (const std::optional<QString> safe = safeStoredFileName(storedName)) {
        const QString path = dir.filePath(*safe);
        if (isInsideAttachmentFolder(folder, path))
            return path;
    }
    // The id is hashed, so whatever characters it holds, the name consists of the prefix and the
    // first 32 of the 64 hex digits. The same record gets the same name each time.
    const QByteArray hash = QCryptographicHash::hash(recordId.toUtf8(), QCryptographicHash::Sha256).toHex();
    return dir.filePath(QStringLiteral(".invalid-") + QString::fromLatin1(hash.left(32)));
}

namespace {

// The path of a new file of that name in the attachment folder, which is created privately when
// missing.
QString newAttachmentPath(const QString& folder, const QString& fileName)
{
    if (!platform::ensurePrivateFolder(folder))
        throw FileSystemError("The attachment folder could not be created.");
    const QString path = QDir(folder).filePath(fileName);
    // A name such as "sub/a.jpg" or "../a.jpg" has another parent folder and is refused, as is an
    // existing link that leads out of the folder.
    if (!isInsideAttachmentFolder(folder, path))
        throw ArgumentError("An attachment name must be a plain file name.");
    return path;
}

} // namespace

void writeAttachmentFile(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    const QString path = newAttachmentPath(folder, fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
    // writing or committing fails, a file already under that name keeps its content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()).toStdString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void copyAttachmentFile(const QString& folder, const QString& fileName, const QString& source)
{
    const QString path = newAttachmentPath(folder, fileName);
    copyFileReplacing(source, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void removeAttachmentFile(const QString& folder, const QString& path)
{
    const QFileInfo file(path);
    // exists() follows links and is false for a dangling one, so isSymLink is asked too; such a
    // link is still there to be removed.
    if (!file.exists() && !file.isSymLink())
        return;
    if (!isInsideAttachmentFolder(folder, path))
        return;
    QFile removable(path);
    // A failed removal matters only if the file is still there; one that vanished in the meantime
    // has reached the wanted state.
    if (!removable.remove() && QFileInfo::exists(path))
        throw FileSystemError(
            QStringLiteral("Could not delete %1: %2").arg(path, removable.errorString()).toStdString());
}

int repairStoredAttachmentPathsOn(Connection& connection)
{
    const std::vector<Rename> photos = renamesOf(connection, QStringLiteral("SELECT id, file_name FROM photos"));
    const std::vector<Rename> documents =
        renamesOf(connection, QStringLiteral("SELECT id, file_name FROM documents"));
    // With nothing to rename, no transaction is started and no table is marked. A second run
    // normally ends here, since a safe name is its own safe form.
    if (photos.empty() && documents.empty())
        return 0;
    inTransaction(connection, [&] {
        applyRenames(connection, QStringLiteral("UPDATE photos SET file_name = ? WHERE id = ?"), photos);
        applyRenames(connection, QStringLiteral("UPDATE documents SET file_name = ? WHERE id = ?"), documents);
    });
    // Marked only after the transaction has ended, and only for a table with renamed rows; an
    // exception from the transaction skips both marks.
    if (!photos.empty())
        connection.markUpdated(QStringLiteral("photos"));
    if (!documents.empty())
        connection.markUpdated(QStringLiteral("documents"));
    return int(photos.size() + documents.size());
}

// The handle is taken by value, because a coroutine keeps its own copy of such a parameter across
// the wait, while a reference could outlive what it refers to.
QCoro::Task<int> repairStoredAttachmentPaths(SharedDatabase database)
{
    QFuture<int> future =
        database->run([](Connection& connection) { return repairStoredAttachmentPathsOn(connection); });
    co_return co_await future;
}

} // namespace data
