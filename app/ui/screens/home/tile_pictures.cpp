/*
 * Names, stores, finds and sweeps the picture files of home tiles. They are told apart by their
 * file name alone, so the names made when storing and the pattern used when deleting have to
 * agree. A sweep needs the names still in use, which tilePictureNames gathers from a layout.
 */
#include "app/ui/screens/home/tile_pictures.h"

#include "app/data/attachment_files.h"
#include "app/data/repository.h"
#include "app/media/photo_privacy.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace ui {

namespace {

const QString kPrefix = QStringLiteral("tile-");

} // namespace

QString newTilePictureName(const QString& extension)
{
    // The extension is appended as it comes and must bring its own dot, or isTilePictureName will
    // not recognise the file.
    return kPrefix + data::newId() + extension;
}

bool isTilePictureName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^tile-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.(jpg|png)$"));
    return pattern.match(name).hasMatch();
}

QCoro::Task<QString> storeTilePicture(QString folder, QString pickedPath)
{
    // The worker gets copies of both strings. The bytes are cleaned and narrowed before anything
    // is written to the folder.
    QFuture<QString> storing = runOnWorker([folder, pickedPath] {
        const QByteArray bytes = readWholeFile(pickedPath);
        const media::CleanedPhoto cleaned = media::narrowedPhoto(
            media::cleanPhotoBytes(bytes, QFileInfo(pickedPath).suffix()), kTilePictureWidth, kTilePictureQuality);
        const QString name = newTilePictureName(cleaned.extension);
        data::writeAttachmentFile(folder, name, cleaned.bytes);
        return name;
    });
    co_return co_await storing;
}

std::optional<QString> tilePictureFile(const QString& folder, const models::HomeSection& section)
{
    if (!section.image || folder.isEmpty())
        return std::nullopt;
    const std::optional<QString> name = data::safeStoredFileName(*section.image);
    if (!name)
        return std::nullopt;
    const QString path = QDir(folder).filePath(*name);
    // The file must exist now, so a deleted picture makes the tile fall back to its icon.
    if (!QFileInfo(path).isFile() || !data::isInsideAttachmentFolder(folder, path))
        return std::nullopt;
    return path;
}

QSet<QString> tilePictureNames(const models::HomeLayout& layout)
{
    QSet<QString> names;
    for (const models::HomeSection& section : layout.sections)
        if (section.image)
            names.insert(*section.image);
    return names;
}

int deleteUnusedTilePictures(const QString& folder, const QSet<QString>& inUse)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int deleted = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        // Files with other names are left alone, even when no tile uses them.
        if (!isTilePictureName(name) || inUse.contains(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile())
            continue;
        // The first failed removal ends the sweep, and the result counts the files deleted up to
        // then.
        if (!QFile::remove(info.filePath()))
            break;
        ++deleted;
    }
    return deleted;
}

} // namespace ui
