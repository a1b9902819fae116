/*
 * Puts the collection's backup in the sweep's folder and answers the program's file dialogs from a
 * folder of its own choosing, without asking anyone. pickFile offers the file name that saveBackup
 * writes, so the backup has to be saved in the picker's folder before it is opened.
 */
#include "bench/sweep_files.h"

#include "app/app_state.h"
#include "app/file_dialogs/local_platform_file.h"
#include "bench/task_result.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace bench::sweep {

void saveBackup(AppState& state, const QString& folder)
{
    const QString made = finished(state.createBackup(kBackupPassword, {}));
    const QString target = QDir(folder).filePath(kBackupFileName);
    // Neither rename nor copy replaces an existing file, so an earlier backup has to go first.
    QFile::remove(target);
    if (!QFile::rename(made, target) && !QFile::copy(made, target))
        throw std::runtime_error("the sweep's backup could not be put in its folder");
    // Finds nothing to delete after a rename; after a copy it removes the original.
    QFile::remove(made);
}

QCoro::Task<file_dialogs::PlatformFilePtr> SweepFilePicker::pickFile(file_dialogs::FileType, std::optional<QStringList>,
                                                                     std::optional<QString>)
{
    co_return file_dialogs::LocalPlatformFile::fromPath(QDir(folder_).filePath(kBackupFileName));
}

QCoro::Task<QList<file_dialogs::PlatformFilePtr>> SweepFilePicker::pickFiles()
{
    co_return QList<file_dialogs::PlatformFilePtr>{};
}

QCoro::Task<std::optional<QUrl>> SweepFilePicker::saveFile(QByteArray bytes, QString fileName)
{
    const QString path = savedPath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("the sweep could not write a saved file");
    co_return QUrl::fromLocalFile(path);
}

QCoro::Task<std::optional<QString>> SweepFilePicker::saveFilePath(QString fileName)
{
    co_return savedPath(fileName);
}

QString SweepFilePicker::savedPath(const QString& fileName) const
{
    // The prefix keeps a saved file from replacing the backup that pickFile opens.
    return QDir(folder_).filePath(QStringLiteral("saved-") + fileName);
}

} // namespace bench::sweep
