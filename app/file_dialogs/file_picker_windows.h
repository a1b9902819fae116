#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "app/file_dialogs/file_picker_platform.h"
#include "app/file_dialogs/open_save_file_args.h"
#include "app/util/atomic_file.h"

#include <stdexcept>

#include <windows.h>

namespace file_dialogs {

// A failing Windows call, with its result.
class WindowsError : public std::runtime_error {
public:
    WindowsError(const char* call, HRESULT result);
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

// The file dialogs of the Windows host: the shell's common item dialogs (IFileOpenDialog,
// IFileSaveDialog), each shown on a worker thread of its own in a single-threaded COM apartment,
// without an owner window, while the UI thread keeps drawing. The worker's answer, or the error
// that ended it, comes back through the task of the call. While the program is locked a dialog's
// windows are out of sight, one asked for waits for the unlock, and an answer counts as cancelled
// (dialogs_while_locked).
class FilePickerWindows final : public FilePickerPlatform {
public:
    explicit FilePickerWindows(SaveFileFactory openTarget = standardSaveFile());

    // Makes a FilePickerWindows the registered implementation.
    static void registerWith();

    QCoro::Task<PlatformFilePtr> pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                          std::optional<QString> dialogTitle) override;
    QCoro::Task<QList<PlatformFilePtr>> pickFiles() override;
    // Writes through a temporary file renamed into place; a write failure throws FileSystemError.
    QCoro::Task<std::optional<QUrl>> saveFile(QByteArray bytes, QString fileName) override;
    QCoro::Task<std::optional<QString>> saveFilePath(QString fileName) override;

private:
    static QCoro::Task<QList<PlatformFilePtr>> pickFilesInternal(OpenSaveFileArgs args);
    // Start a new thread that runs the dialog and answers through the returned task.
    static QCoro::Task<std::optional<QStringList>> callPickFiles(OpenSaveFileArgs args);
    static QCoro::Task<std::optional<QString>> callSaveFile(OpenSaveFileArgs args);
    // On the worker thread: show the dialog and read its answer.
    static std::optional<QStringList> pickFiles(const OpenSaveFileArgs& args);
    static std::optional<QString> saveFile(const OpenSaveFileArgs& args);

    SaveFileFactory openTarget_;
};

} // namespace file_dialogs

#endif // Q_OS_WIN
