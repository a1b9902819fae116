/*
 * Passes each dialog request to the registered platform implementation and hands back its result.
 * Every method is a coroutine that fetches the implementation, starts its task and awaits it, so
 * an exception from that task reaches whoever awaits the outer one.
 */
#include "app/file_dialogs/file_picker.h"

namespace file_dialogs {

// Each call keeps the implementation it started with alive until it has completed, even when
// another one is registered meanwhile.

QCoro::Task<PlatformFilePtr> FilePicker::pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                                  std::optional<QString> dialogTitle)
{
    // Declared before the task, so it is destroyed after it: locals in a coroutine frame go in
    // reverse order, and the task never outlives the object it runs on.
    const std::shared_ptr<FilePickerPlatform> platform = FilePickerPlatform::instance();
    QCoro::Task<PlatformFilePtr> picking =
        platform->pickFile(type, std::move(allowedExtensions), std::move(dialogTitle));
    co_return co_await std::move(picking);
}

QCoro::Task<QList<PlatformFilePtr>> FilePicker::pickFiles()
{
    const std::shared_ptr<FilePickerPlatform> platform = FilePickerPlatform::instance();
    QCoro::Task<QList<PlatformFilePtr>> picking = platform->pickFiles();
    co_return co_await std::move(picking);
}

QCoro::Task<std::optional<QUrl>> FilePicker::saveFile(QByteArray bytes, QString fileName)
{
    const std::shared_ptr<FilePickerPlatform> platform = FilePickerPlatform::instance();
    // Both parameters are this coroutine's own copies, so they can be moved on without copying the
    // bytes again.
    QCoro::Task<std::optional<QUrl>> saving = platform->saveFile(std::move(bytes), std::move(fileName));
    co_return co_await std::move(saving);
}

QCoro::Task<std::optional<QString>> FilePicker::saveFilePath(QString fileName)
{
    const std::shared_ptr<FilePickerPlatform> platform = FilePickerPlatform::instance();
    QCoro::Task<std::optional<QString>> choosing = platform->saveFilePath(std::move(fileName));
    co_return co_await std::move(choosing);
}

} // namespace file_dialogs
