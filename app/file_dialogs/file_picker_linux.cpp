#include "app/file_dialogs/file_picker_linux.h"

#include "app/file_dialogs/file_type_filters.h"
#include "app/file_dialogs/local_platform_file.h"
#include "app/file_dialogs/open_save_file_args.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QFileDialog>
#include <QPromise>

namespace file_dialogs {

namespace {

// Qt reads the patterns of a filter from the last parenthesised group of its text and shows the
// text before it, so the display name keeps its own parentheses. "*.*" means every file, as it
// does in the Windows dialogs; on Linux that pattern would skip names without a point.
QString qtNameFilter(const FileTypeFilter& filter)
{
    QStringList patterns = filter.pattern.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
        if (pattern == QStringLiteral("*.*"))
            pattern = QStringLiteral("*");
    }
    return filter.displayName + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

QFileDialog* newDialog(const QString& title, const QList<FileTypeFilter>& filters)
{
    auto* dialog = new QFileDialog(nullptr, title);
    dialog->setObjectName(FilePickerLinux::dialogObjectName());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList nameFilters;
    for (const FileTypeFilter& filter : filters)
        nameFilters.append(qtNameFilter(filter));
    dialog->setNameFilters(nameFilters);
    return dialog;
}

// Shows the dialog without blocking the window and completes when it is gone: with the files
// chosen, or an empty list when it was cancelled or destroyed while open.
QCoro::Task<QStringList> chosenFiles(QFileDialog* dialog)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    auto chosen = std::make_shared<QStringList>();
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
        if (result == QDialog::Accepted)
            *chosen = dialog->selectedFiles();
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [promise, chosen] {
        promise->addResult(*chosen);
        promise->finish();
    });
    QFuture<QStringList> future = promise->future();
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    co_return co_await future;
}

QCoro::Task<QStringList> openPaths(OpenSaveFileArgs args)
{
    const QList<FileTypeFilter> filters = fileTypeFilterSpecs(args.type, args.allowedExtensions);
    QFileDialog* dialog = newDialog(args.dialogTitle.value_or(defaultOpenTitle()), filters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(args.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QCoro::Task<QStringList> choosing = chosenFiles(dialog);
    co_return co_await std::move(choosing);
}

QCoro::Task<std::optional<QString>> savePath(OpenSaveFileArgs args)
{
    const QList<FileTypeFilter> filters = fileTypeFilterSpecs(args.type, args.allowedExtensions);
    if (args.fileName)
        validateFileName(*args.fileName);
    QFileDialog* dialog = newDialog(args.dialogTitle.value_or(defaultSaveTitle()), filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !args.confirmOverwrite);
    if (args.fileName)
        dialog->selectFile(*args.fileName);
    if (const std::optional<QString> extension = resolveDefaultExtension(args))
        dialog->setDefaultSuffix(*extension);
    QCoro::Task<QStringList> choosing = chosenFiles(dialog);
    const QStringList paths = co_await std::move(choosing);
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths.first();
}

QList<PlatformFilePtr> filesAt(const QStringList& paths)
{
    QList<PlatformFilePtr> files;
    files.reserve(paths.size());
    for (const QString& path : paths)
        files.append(LocalPlatformFile::fromPath(path));
    return files;
}

} // namespace

FilePickerLinux::FilePickerLinux(SaveFileFactory openTarget) : openTarget_(std::move(openTarget)) {}

void FilePickerLinux::registerWith()
{
    FilePickerPlatform::setInstance(std::make_shared<FilePickerLinux>());
}

QString FilePickerLinux::dialogObjectName()
{
    return QStringLiteral("filePickerDialog");
}

QCoro::Task<PlatformFilePtr> FilePickerLinux::pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                                       std::optional<QString> dialogTitle)
{
    QCoro::Task<QStringList> picking =
        openPaths(OpenSaveFileArgs::forOpen(type, std::move(allowedExtensions), std::move(dialogTitle), false));
    const QStringList paths = co_await std::move(picking);
    if (paths.isEmpty())
        co_return PlatformFilePtr();
    co_return LocalPlatformFile::fromPath(paths.first());
}

QCoro::Task<QList<PlatformFilePtr>> FilePickerLinux::pickFiles()
{
    QCoro::Task<QStringList> picking = openPaths(OpenSaveFileArgs::forPictures());
    const QStringList paths = co_await std::move(picking);
    co_return filesAt(paths);
}

QCoro::Task<std::optional<QUrl>> FilePickerLinux::saveFile(QByteArray bytes, QString fileName)
{
    const SaveFileFactory openTarget = openTarget_;
    QCoro::Task<std::optional<QString>> choosing = savePath(OpenSaveFileArgs::forSave(std::move(fileName)));
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path)
        co_return std::nullopt;
    QFuture<void> writing =
        runOnWorker([target = *path, bytes, openTarget] { writeFileAtomically(target, bytes, openTarget); });
    co_await writing;
    co_return QUrl::fromLocalFile(*path);
}

QCoro::Task<std::optional<QString>> FilePickerLinux::saveFilePath(QString fileName)
{
    QCoro::Task<std::optional<QString>> choosing = savePath(OpenSaveFileArgs::forSave(std::move(fileName)));
    co_return co_await std::move(choosing);
}

} // namespace file_dialogs
