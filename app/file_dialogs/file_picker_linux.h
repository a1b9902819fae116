#pragma once

#include "app/file_dialogs/file_picker_platform.h"
#include "app/util/atomic_file.h"

namespace file_dialogs {

// The file dialogs of the Linux host: Qt's own file dialog (never the desktop's native one), shown
// on the UI thread in a window of its own, modal to the window the user is working in (nothing
// of that window takes input until it closes), and awaited. A dialog that is destroyed while open
// counts as cancelled, and so does an answer that comes while the program is locked; while
// locked, the dialog is out of sight (dialogs_while_locked).
class FilePickerLinux final : public FilePickerPlatform {
public:
    // openTarget makes the device a save writes through (tests pass one that fails).
    explicit FilePickerLinux(SaveFileFactory openTarget = standardSaveFile());

    // Makes a FilePickerLinux the registered implementation.
    static void registerWith();

    // The object name of the dialogs, to find them among the top-level widgets.
    static QString dialogObjectName();

    QCoro::Task<PlatformFilePtr> pickFile(FileType type, std::optional<QStringList> allowedExtensions,
                                          std::optional<QString> dialogTitle) override;
    QCoro::Task<QList<PlatformFilePtr>> pickFiles() override;
    // Writes through a temporary file renamed into place, so a failed write leaves a file that was
    // there untouched; a write failure throws FileSystemError.
    QCoro::Task<std::optional<QUrl>> saveFile(QByteArray bytes, QString fileName) override;
    QCoro::Task<std::optional<QString>> saveFilePath(QString fileName) override;

private:
    SaveFileFactory openTarget_;
};

} // namespace file_dialogs
